// Button and trackbar commands. The button command turns its line into a ButtonRecord for the entity
// operation createButton (entities/EntityOps.h), which the backlog calls too; the slider command fills a
// TrackbarRecord.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/TextCommands.h"
#include "entities/TextLimits.h"
#include "entities/Button.h"
#include "entities/Textbox.h"
#include "script/NovelCommands.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

// A signed decimal that fits in 32 bits, tested without the number check's warning: the search for x tries
// the command word and the name first.
bool quietNumber(const std::wstring& token, int32_t& out) {
    size_t i = !token.empty() && (token[0] == L'+' || token[0] == L'-') ? 1 : 0;
    if (i == token.size()) return false;
    int64_t value = 0;
    for (; i < token.size(); ++i) {
        if (!std::iswdigit(token[i])) return false;
        value = value * 10 + (token[i] - L'0');
        if (value > 2147483648LL) return false;
    }
    if (token[0] == L'-') value = -value;
    if (value > 2147483647LL) return false;
    out = static_cast<int32_t>(value);
    return true;
}

const std::wstring& keyword(const wchar_t* key) {
    return Services::pNCommands->getScriptString(key);
}

bool isKeyword(const std::wstring& token, const wchar_t* key) {
    const std::wstring& word = keyword(key);
    return !word.empty() && token == word;
}

// button name [img1 [img2 [img3]]] x y layer [ignoreTrans-word] [noCamera-word] [action [operand ...]]
bool parseButton(const Tokens& t, ButtonRecord& button) {
    size_t x = 0;
    int32_t ignored = 0;
    while (x < t.size() && !quietNumber(t[x], ignored))
        ++x;
    if (x < 2 || x + 3 > t.size() || !quietNumber(t[x], button.x) || !quietNumber(t[x + 1], button.y) ||
        !quietNumber(t[x + 2], button.layer)) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. TOKEN NOT A NUMBER \n");
        return false;
    }
    button.name = t[1];
    button.images.assign(t.begin() + 2, t.begin() + static_cast<std::ptrdiff_t>(x));
    size_t i = x + 3;
    if (i < t.size() && isKeyword(t[i], L"CmdOptions_ignoreTrans")) {
        button.ignoreTrans = true;
        ++i;
    }
    if (i < t.size() && isKeyword(t[i], L"CmdOptions_noCamera")) {
        button.inCamera = false;
        ++i;
    }
    if (i < t.size()) {
        button.action = t[i];
        button.operands.assign(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.end());
    }
    button.noneWord = keyword(L"CmdOptions_none");
    if (const auto& progress = Services::pNCommands->getCommand(L"textProgress"))
        button.textProgressWord = progress->name();
    return true;
}

std::wstring joinFrom(const Tokens& t, size_t from) {
    return from < t.size()
               ? NHelper::joinTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(from), t.end()))
               : std::wstring();
}

// The caption centred on the button's current look.
// A caption larger than its button is made smaller (down to a legible minimum) until it fits inside:
// buttons are drawn for their captions, and a caption spilling over its neighbours is never what was meant.
void shrinkToFit(sTextbox& text, const sf::FloatRect& button) {
    constexpr unsigned kSmallest = 6;
    for (int step = 0; step < 8; ++step) {
        const sf::FloatRect T = text.getLocalBounds();
        const unsigned size = text.getCharacterSize();
        if ((T.width <= button.width && T.height <= button.height) || size <= kSmallest) return;
        const float scale =
            std::min(button.width / std::max(T.width, 1.f), button.height / std::max(T.height, 1.f));
        const unsigned smaller = static_cast<unsigned>(std::floor(static_cast<float>(size) * scale));
        text.setCharacterSize(std::max(kSmallest, std::min(smaller, size - 1)));
    }
}

void placeCaption(sTextbox& text, NButton& button) {
    sSprite* look = button.getCurActiveEntity();
    if (!look) return;
    const sf::FloatRect S = look->getGlobalBounds();
    shrinkToFit(text, S);
    const sf::FloatRect T = text.getLocalBounds();
    text.setPosition(std::floor((S.width - T.width) / 2 + S.left - T.left),
                     std::floor((S.height - T.height) / 2 + S.top - T.top));
    text.width = static_cast<int32_t>(T.width);
    text.height = static_cast<int32_t>(T.height);
}

void setTouchText(const Tokens& t, bool touch) {
    const ButtonPtr button = getButtonWithName(t[1]);
    if (!button) return;
    button->pushNewState(mainLine());
    sButton* s = button->currentState();
    if (!s) return;
    (touch ? s->onTouch : s->onNotTouch) = joinFrom(t, 2);
}

} // namespace

void ExecuteButton(const Tokens& tokens, bool isSysButton, const std::wstring& srcScriptName) {
    ButtonRecord button;
    button.isSysButton = isSysButton;
    button.srcScriptName = srcScriptName;
    if (parseButton(tokens, button)) createButton(button);
}

void ExecuteBtnText(const Tokens& t) {
    int32_t size = 0;
    if (!tokenToInt(t[3], size)) return;
    const ButtonPtr button = getButtonWithName(t[1]);
    if (!button) return;
    // No wrap width, no height limit, no layer: the caption is as large as its text and drawn by its button.
    auto label = std::make_shared<NTextbox>(NTYPE_TEXTBOX, t[1] + L"_text", -1, -1, -1);
    sTextbox* s = label->pushNewTextState(mainLine());
    if (!s) s = &label->getCurrentTextState();
    const FontPtr font = loadFont(t[2]);
    if (!font) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n", t[2].c_str());
        return;
    }
    s->setFont(font);
    s->setCharacterSize(clampFontSize(size));
    s->setStyle(sf::Text::Bold);
    s->setShadow(1, sf::Color(0, 0, 0, 255));
    s->clearSkin();
    s->textVertical = false;
    s->textSpeed = 0;
    if (t[4].empty() || t[4][0] != L'"') return;
    std::wstring text = t[4].substr(1);
    for (size_t i = 5; i < t.size(); ++i)
        text += L' ' + t[i];
    s->setString(text);
    placeCaption(*s, *button);
    button->pushNewState(mainLine());
    if (sButton* look = button->currentState()) look->label = label;
}

void ExecuteButtonBasicRes(const Tokens& t) {
    NovelState& vars = *Services::SysVars();
    const std::vector<std::wstring> res = {t[1], t[2], t[3], t.size() > 4 ? t[4] : L"",
                                           t.size() > 5 ? t[5] : L""};
    vars.buttonBasicResources.eraseFrom(mainLine());
    vars.buttonBasicResources.set(res, false);
    NHelper::OutputDebugStringN(
        Severity::info,
        L"[ExecuteButtonBasicRes] updated. untouched-img:%s touched-img:%s, clicked-img:%s, "
        L"touched-sound:%s, clicked-sound:%s \n",
        res[0].c_str(), res[1].c_str(), res[2].c_str(), res[3].c_str(), res[4].c_str());
}

void ExecuteOnBtnTouch(const Tokens& t) {
    setTouchText(t, true);
}

void ExecuteOnBtnNotTouch(const Tokens& t) {
    setTouchText(t, false);
}

void ExecuteBtnAliveRegion(const Tokens&) {
    NovelState& vars = *Services::SysVars();
    if (!vars.gameMode) return;
    std::wstring script;
    int32_t line = 0;
    if (Services::Lines().position(script, line)) vars.buttonRegions.push_back(script);
}

void ExecuteTrackbar(const Tokens& t) {
    TrackbarRecord r;
    if (!tokenToInt(t[2], r.x) || !tokenToInt(t[3], r.y) || !tokenToInt(t[4], r.layer) ||
        !tokenToInt(t[5], r.length))
        return;
    r.name = t[1];
    r.variable = t[6];
    r.image = t[7];
    int32_t lo = 0, hi = 0;
    if (t.size() >= 10 && quietNumber(t[7], lo) && quietNumber(t[8], hi) && (lo == -1 || t[7] != t[8])) {
        r.hasRange = true;
        r.varMin = lo;
        r.varMax = hi;
        r.image = t[9];
    }
    createTrackbar(r);
}

void registerButtonCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"button", 5, -1, Match::exact},
             50,
             [](CommandContext& c) { ExecuteButton(c.tokens, false, std::wstring()); }},
            {{L"sysButton", 5, -1, Match::exact},
             60,
             [](CommandContext& c) { ExecuteButton(c.tokens, true, std::wstring()); }},
            {{L"btnText", 5, -1, Match::exact}, 70, [](CommandContext& c) { ExecuteBtnText(c.tokens); }},
            {{L"btnBasicRes", 4, -1, Match::exact},
             80,
             [](CommandContext& c) { ExecuteButtonBasicRes(c.tokens); }},
            {{L"onBtnTouch", 3, -1, Match::exact},
             90,
             [](CommandContext& c) { ExecuteOnBtnTouch(c.tokens); }},
            {{L"onBtnNotTouch", 3, -1, Match::exact},
             100,
             [](CommandContext& c) { ExecuteOnBtnNotTouch(c.tokens); }},
            {{L"btnAliveRegion", 1, 0, Match::exact},
             110,
             [](CommandContext& c) { ExecuteBtnAliveRegion(c.tokens); }},
            {{L"trackbar", 8, -1, Match::exact}, 730, [](CommandContext& c) { ExecuteTrackbar(c.tokens); }},
        });
}

} // namespace qle::CmdHandlers
