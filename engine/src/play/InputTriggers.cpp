// Key and mouse names, triggers, the continue action and the text-flow completion.
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include "entities/Entity.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "play/Input.h"
#include "services/KeyNames.h"
#include "services/Game.h"
#include "entities/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Chooses the mouse or the key map from the system variables; null when there are none. Only
// hasTrigger uses it, since execTrigger also needs the variables themselves.
std::map<int32_t, Trigger>* triggerTable(Game& game, bool isMouse) {
    NovelState* vars = game.SysVars();
    if (!vars) return nullptr;
    return isMouse ? &vars->mouseTriggers : &vars->keyTriggers;
}

// The current textbox, or null (with the caller's warning) when the name is no textbox.
EntityPtr currentTextbox(Game& game, const wchar_t* warning) {
    // The name is read only for the warning; the lookup itself is the NovelState overload.
    NovelState* vars = game.SysVars();
    const std::wstring name = vars ? vars->curUseTextareaName.current() : std::wstring();
    EntityPtr box = vars ? currentTextbox(*vars) : nullptr;
    if (!box) {
        NHelper::OutputDebugStringN(Severity::warning, warning, name.c_str());
        return nullptr;
    }
    return box;
}

// A mask image name is set for as long as a mask transition runs; endTransition clears it, which
// lifts the block that execTrigger puts on triggers.
bool screenFadeRunning(const NovelState& vars) {
    return !vars.maskImage.empty();
}

} // namespace

// A binding with an empty command counts as no trigger, so the caller falls back to its default
// action.
bool hasTrigger(Game& game, int32_t code, bool isMouse) {
    const auto* table = triggerTable(game, isMouse);
    if (!table) return false;
    const auto found = table->find(code);
    return found != table->end() && !found->second.command.empty();
}

bool hasTriggerForKeyName(Game& game, const std::wstring& name, bool isMouse) {
    // An unknown name gives -1, and the short circuit then skips the table lookup.
    const int32_t code = isMouse ? mouseKeyCode(name) : keyboardKeyCode(name);
    return code != -1 && hasTrigger(game, code, isMouse);
}

// Refuses during a mask transition and while the current parser waits for a message-box choice.
bool execTrigger(Game& game, int32_t code, bool isMouse) {
    NovelState* vars = game.SysVars();
    if (!vars || screenFadeRunning(*vars)) return false;
    const std::shared_ptr<Parser> parser = game.PeekParserStack() ? game.CurParser() : nullptr;
    if (parser && parser->getState() == WAIT_MSGBOX_SELECT) return false;
    auto& table = isMouse ? vars->mouseTriggers : vars->keyTriggers;
    const auto found = table.find(code);
    if (found == table.end()) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. TRIGGER NOT FOUND. key:%i, type:%s \n",
                                    code, isMouse ? L"mouse" : L"keyboard");
        return false;
    }
    const std::wstring name = keyNameOf(code, isMouse);
    const std::shared_ptr<Parser> main = game.PeekParserStack() ? game.MainParser() : nullptr;
    const int32_t mainLine = main ? main->readlineno : 0;
    if (vars->gameMode || mainLine >= found->second.line) {
        NHelper::OutputDebugStringN(Severity::info, L"trigger:'%s' exists. trigger-line:%i execute. \n",
                                    name.c_str(), found->second.line);
        TriggerParseExec(game, found->second.command);
        return true;
    }
    NHelper::OutputDebugStringN(Severity::info, L"trigger:'%s' trigger-line:%i > cur-readlinno:%i. remove \n",
                                name.c_str(), found->second.line, mainLine);
    table.erase(found);
    return false;
}

void TriggerParseExec(Game& game, const std::wstring& line) {
    // Captures game by reference and line by copy. The task runs later on whichever parser is
    // current then, and does nothing when the stack has emptied by that time.
    game.PostTask([&game, line] {
        NHelper::OutputDebugStringN(Severity::info, L"\nServices::TriggerParseExec:%s \n\n", line.c_str());
        if (!game.PeekParserStack() || game.PeekParserStack()->size() == 0) return;
        game.CurParser()->RunTriggeredLine(line);
    });
}

// Returns true whenever a flow is running, so the input counts as used even when nothing changes.
// After 200 ms with the flow timer running, the whole text is shown. Within 200 ms, the input is
// ignored with a log. After 200 ms with the timer stopped, it is swallowed silently.
bool StopCurTextboxTextFlow(Game& game) {
    const EntityPtr box = currentTextbox(
        game,
        L"\nWARNING. (Services::StopCurTextboxTextFlow) entity:'%s' does not exist or not a textarea  \n");
    if (!box || !textboxIsFlowing(*box)) return false;
    const float elapsed = textboxFlowElapsedMs(*box);
    const bool completable = textboxFlowTimerRunning(*box);
    if (elapsed > 200.0f && completable) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"TEXT CUR FLOWING: TRIGGER DISPLAY ENTIRE TEXT. passedTime:%fms \n",
                                    static_cast<double>(elapsed));
        textboxStopFlow(*box);
    } else if (elapsed <= 200.0f) {
        NHelper::OutputDebugStringN(
            Severity::info, L"TEXT CUR FLOWING: input within the first 200ms ignored. passedTime:%fms \n",
            static_cast<double>(elapsed));
    }
    return true; // a click in the first 200 ms of a flow is swallowed
}

bool ExecuteContinueGame(Game& game) {
    if (StopCurTextboxTextFlow(game)) return true;
    NovelState* vars = game.SysVars();
    // While the backlog is shown, a continue input is not used, so the caller may treat it
    // otherwise.
    if (!vars || vars->backlogShown.current()) return false;
    const EntityPtr box = currentTextbox(
        game, L"\nWARNING. (ExecuteContinueGame) entity:'%s' does not exist or not a textarea  \n");
    // A fully transparent textbox (alpha 0) blocks continuing, so a hidden text cannot be read
    // past.
    if (box && box->getColour().a == 0) {
        NHelper::OutputDebugStringN(
            Severity::info,
            L"(ExecuteContinueGame) main-textbox:'%s' currently transparent. preventing continue  \n",
            box->getName().c_str());
        return false;
    }
    if (!game.PeekParserStack() || game.PeekParserStack()->size() == 0) return false;
    NHelper::OutputDebugStringN(Severity::info, L"ExecuteContinueGame::TRIGGER READSCRIPT:-1 \n");
    // Held weakly, so a parser popped before the task runs is skipped rather than kept alive;
    // ReadScript(-1) is the read that continues the script.
    const std::weak_ptr<Parser> target = game.CurParser();
    game.PostTask([target] {
        if (const std::shared_ptr<Parser> parser = target.lock()) parser->ReadScript(-1);
    });
    return true;
}

} // namespace qle::play
