#include "script/Dispatch.h"

#include "commands/CmdHandlers.h"
#include "script/NovelCommands.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle {

namespace {

using Tokens = Parser::Tokens;
namespace H = CmdHandlers;

struct Context {
    Parser& parser;
    const std::wstring& line;
    const Tokens& tokens;
    DispatchResult& result;
};

// The inline text command: text name x y layer font size [maxChars] [noCamera-word] text...
void runInlineText(const Tokens& t) {
    size_t i = 7;
    int maxChars = -1;
    bool camera = true;
    int32_t number = 0;
    if (NHelper::isNumber({t[7]}, true) && NHelper::toInt(t[7], number)) {
        maxChars = number < 0 ? -1 : number;
        i = 8;
    }
    if (i < t.size() && t[i] == Services::pNCommands->getScriptString(L"CmdOptions_noCamera")) {
        camera = false;
        ++i;
    }
    if (i >= t.size()) {
        NHelper::OutputDebugStringN(L"WARNING. [ParseTokens] text command without text: '%s' \n",
                                    t[1].c_str());
        return;
    }
    std::wstring text = t[i];
    const bool closingQuote = !text.empty() && text.back() == L'\'';
    if (!text.empty() && text[0] == L'\'') text.erase(0, 1);
    if (closingQuote && !text.empty()) text.pop_back();
    for (size_t j = i + 1; j < t.size(); ++j)
        text += L' ' + t[j];
    H::InitTextarea(
        {L"text", t[1], t[2], t[3], t[4], L"0", L"0", t[5], t[6], L"0", L"1", L"1", L"1", L"false", text},
        camera);
    H::SetTextboxMaxChars(t[1], maxChars);
}

void timed(Context& c, int duration) {
    c.result.duration = duration;
}

struct Entry {
    NovelCommands::CommandPtr NovelCommands::*command;
    void (*run)(Context&);
};

#define QLE_RUN(body) [](Context& c) { body; }
const Entry kDispatchTable[] = {
    {&NovelCommands::bg, QLE_RUN(H::ExecuteBg(c.tokens))},
    {&NovelCommands::cg, QLE_RUN(H::ExecuteCG(c.tokens))},
    {&NovelCommands::remove, QLE_RUN(H::ExecuteRemove(c.tokens))},
    {&NovelCommands::clear, QLE_RUN(H::ExecuteClear(c.tokens))},
    {&NovelCommands::button, QLE_RUN(H::ExecuteButton(c.tokens, false, std::wstring()))},
    {&NovelCommands::sysButton, QLE_RUN(H::ExecuteButton(c.tokens, true, std::wstring()))},
    {&NovelCommands::btnText, QLE_RUN(H::ExecuteBtnText(c.tokens))},
    {&NovelCommands::btnBasicRes, QLE_RUN(H::ExecuteButtonBasicRes(c.tokens))},
    {&NovelCommands::onBtnTouch, QLE_RUN(H::ExecuteOnBtnTouch(c.tokens))},
    {&NovelCommands::onBtnNotTouch, QLE_RUN(H::ExecuteOnBtnNotTouch(c.tokens))},
    {&NovelCommands::btnAliveRegion, QLE_RUN(H::ExecuteBtnAliveRegion(c.tokens))},
    {&NovelCommands::textLine, QLE_RUN(H::ExecuteLine(c.tokens, c.line, true); c.parser.setTextBlock(true))},
    {&NovelCommands::textLineContinued,
     QLE_RUN(H::ExecuteLine(c.tokens, c.line, false); c.parser.setTextBlock(true))},
    {&NovelCommands::tilde, QLE_RUN(H::ExecuteTilde(c.line))},
    {&NovelCommands::textbox, QLE_RUN(H::ExecuteTextarea(c.tokens))},
    {&NovelCommands::useTextbox, QLE_RUN(H::ExecuteUseTextbox(c.tokens))},
    {&NovelCommands::textFont, QLE_RUN(H::ExecuteTextFont(c.tokens))},
    {&NovelCommands::textSize, QLE_RUN(H::ExecuteTextSize(c.tokens))},
    {&NovelCommands::textLineSize, QLE_RUN(H::ExecuteTextLineSize(c.tokens))},
    {&NovelCommands::textColour, QLE_RUN(H::ExecuteTextColour(c.tokens))},
    {&NovelCommands::textSpeed, QLE_RUN(H::ExecuteTextSpeed(c.tokens))},
    {&NovelCommands::textBold, QLE_RUN(H::ExecuteTextBold(c.tokens))},
    {&NovelCommands::textShadow, QLE_RUN(H::ExecuteTextShadow(c.tokens))},
    {&NovelCommands::textWordWrap, QLE_RUN(H::ExecuteTextWordWrap(c.tokens))},
    {&NovelCommands::textDir, QLE_RUN(H::ExecuteTextDir(c.tokens))},
    {&NovelCommands::textAutoWait, QLE_RUN(H::ExecuteTextAutoWait(c.tokens))},
    {&NovelCommands::textboxSkin, QLE_RUN(H::ExecuteTextboxSkin(c.tokens))},
    {&NovelCommands::textWaitIcon, QLE_RUN(H::ExecuteTextWaitIcon(c.tokens))},
    {&NovelCommands::textProgress, QLE_RUN(H::ExecuteTextProgress(c.tokens))},
    {&NovelCommands::textAlignment, QLE_RUN(H::ExecuteTextAlignment(c.tokens))},
    {&NovelCommands::text, QLE_RUN(runInlineText(c.tokens))},
    {&NovelCommands::backlogConfig, QLE_RUN(H::ExecuteBacklogConfig(c.tokens))},
    {&NovelCommands::backlogReset, QLE_RUN(H::ExecuteBacklogReset(c.tokens))},
    {&NovelCommands::jump, QLE_RUN(c.result.jumpLine = H::ExecuteJump(c.tokens))},
    {&NovelCommands::script, QLE_RUN(H::ExecuteScript(c.tokens, CALLED_SCRIPT))},
    {&NovelCommands::keyTrigger, QLE_RUN(H::ExecuteKeyTrigger(c.tokens))},
    {&NovelCommands::wait,
     QLE_RUN(timed(c, H::ExecuteWait(c.tokens)); if (c.result.duration != -1) c.result.sync = true)},
    {&NovelCommands::animation, QLE_RUN(H::ExecuteAnimation(c.tokens))},
    {&NovelCommands::loop, QLE_RUN(H::ExecuteLoop(c.tokens))},
    {&NovelCommands::loopEnd, QLE_RUN(H::ExecuteLoopEnd(c.tokens))},
    {&NovelCommands::move, QLE_RUN(timed(c, H::ExecuteMove(c.tokens, c.result.sync)))},
    {&NovelCommands::fadein, QLE_RUN(timed(c, H::ExecuteFadein(c.tokens, c.result.sync)))},
    {&NovelCommands::fadeout, QLE_RUN(timed(c, H::ExecuteFadeout(c.tokens, c.result.sync)))},
    {&NovelCommands::rotate, QLE_RUN(timed(c, H::ExecuteRotate(c.tokens, c.result.sync)))},
    {&NovelCommands::zoom, QLE_RUN(timed(c, H::ExecuteZoom(c.tokens, c.result.sync)))},
    {&NovelCommands::alphaFadein,
     QLE_RUN(c.result.sync = true; timed(c, H::ExecuteAlphaFade(c.tokens, true, true)))},
    {&NovelCommands::alphaFadeout,
     QLE_RUN(c.result.sync = true; timed(c, H::ExecuteAlphaFade(c.tokens, true, false)))},
    {&NovelCommands::alpha, QLE_RUN(timed(c, H::ExecuteAlpha(c.tokens, c.result.sync)))},
    {&NovelCommands::cameraReset, QLE_RUN(H::ExecuteCameraReset(c.tokens))},
    {&NovelCommands::layer, QLE_RUN(H::ExecuteLayer(c.tokens, -1))},
    {&NovelCommands::image, QLE_RUN(H::ExecuteImage(c.tokens))},
    {&NovelCommands::rgb, QLE_RUN(timed(c, H::ExecuteRGB(c.tokens, c.result.sync)))},
    {&NovelCommands::inverse, QLE_RUN(H::ExecuteInverse(c.tokens))},
    {&NovelCommands::shaderEffect, QLE_RUN(H::ExecuteShaderEffect(c.tokens, c.result.sync))},
    {&NovelCommands::bgm, QLE_RUN(H::ExecuteMusic(c.tokens))},
    {&NovelCommands::soundEffect, QLE_RUN(H::ExecuteSoundEffect(c.tokens))},
    {&NovelCommands::voice, QLE_RUN(H::ExecuteVoice(c.tokens, true))},
    {&NovelCommands::bgvoice, QLE_RUN(H::ExecuteBgVoice(c.tokens))},
    {&NovelCommands::volume, QLE_RUN(H::ExecuteVolume(c.tokens))},
    {&NovelCommands::movie, QLE_RUN(H::ExecuteMovie(c.tokens))},
    {&NovelCommands::var, QLE_RUN(H::ExecuteVar(c.tokens))},
    {&NovelCommands::ifCmd, QLE_RUN(H::ExecuteVarIf(c.tokens))},
    {&NovelCommands::dialog, QLE_RUN(H::ExecuteDialog(c.tokens))},
    {&NovelCommands::timer, QLE_RUN(H::ExecuteTimer(c.tokens))},
    {&NovelCommands::timerEnd, QLE_RUN(H::ExecuteTimerEnd(c.tokens))},
    {&NovelCommands::open, QLE_RUN(H::ExecuteOpen(c.tokens))},
    {&NovelCommands::endGame, QLE_RUN(H::ExecuteEndGame(c.tokens))},
    {&NovelCommands::clearRGB, QLE_RUN(H::ExecuteClearRGB(c.tokens))},
    {&NovelCommands::quickSave, QLE_RUN(H::ExecuteQuickSave(c.tokens))},
    {&NovelCommands::quickLoad, QLE_RUN(H::ExecuteQuickLoad(c.tokens))},
    {&NovelCommands::savedataPage, QLE_RUN(H::ExecuteSavedataPage(c.tokens))},
    {&NovelCommands::mouseCursor, QLE_RUN(H::ExecuteMouseCursor(c.tokens))},
    {&NovelCommands::trackbar, QLE_RUN(H::ExecuteTrackbar(c.tokens))},
    {&NovelCommands::createDummyCG, QLE_RUN(H::ExecuteCreateDummyCG(c.tokens))},
    {&NovelCommands::bookmark, QLE_RUN((void)c)}, // marks a jump target; nothing to do
};
#undef QLE_RUN

} // namespace

DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Tokens& tokens, bool sync) {
    DispatchResult result;
    result.sync = sync;
    NovelCommands& commands = *Services::pNCommands;
    for (const Entry& entry : kDispatchTable) {
        if (!(commands.*entry.command)->test(tokens)) continue;
        result.accepted = true;
        Context context{parser, line, tokens, result};
        entry.run(context);
        break;
    }
    return result;
}

} // namespace qle
