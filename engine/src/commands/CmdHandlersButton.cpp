// Button and trackbar commands. The button command turns its line into a ButtonRecord for the entity
// operation createButton (entities/EntityOps.h), which the backlog calls too.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include <cwctype>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "script/NovelCommands.h"
#include "services/Services.h"

namespace qle::CmdHandlers {

namespace {

// A signed decimal that fits in 32 bits. Unlike NHelper::isNumber it logs nothing: the button entity that
// will report bad numbers is not built yet, and until then a button line logs only that.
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

bool isKeyword(const std::wstring& token, const wchar_t* key) {
    const std::wstring& word = Services::pNCommands->getScriptString(key);
    return !word.empty() && token == word;
}

// button name [img1 [img2 [img3]]] x y layer [ignoreTrans-word] [noCamera-word] [action [operand ...]]
bool parseButton(const Tokens& t, ButtonRecord& button) {
    size_t x = 0;
    int32_t ignored = 0;
    while (x < t.size() && !quietNumber(t[x], ignored))
        ++x;
    if (x < 2 || x + 3 > t.size() || !quietNumber(t[x], button.x) || !quietNumber(t[x + 1], button.y) ||
        !quietNumber(t[x + 2], button.layer))
        return false;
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
    return true;
}

} // namespace

void ExecuteButton(const Tokens& tokens, bool isSysButton, const std::wstring& srcScriptName) {
    ButtonRecord button;
    button.isSysButton = isSysButton;
    button.srcScriptName = srcScriptName;
    if (!parseButton(tokens, button)) {
        logNotImplemented(L"button"); // a line that is no button yet still says buttons are missing
        return;
    }
    createButton(button);
}
void ExecuteBtnText(const Tokens&) {
    logNotImplemented(L"btnText");
}

void ExecuteButtonBasicRes(const Tokens&) {
    logNotImplemented(L"btnBasicRes");
}

void ExecuteOnBtnTouch(const Tokens&) {
    logNotImplemented(L"onBtnTouch");
}

void ExecuteOnBtnNotTouch(const Tokens&) {
    logNotImplemented(L"onBtnNotTouch");
}

void ExecuteBtnAliveRegion(const Tokens&) {
    logNotImplemented(L"btnAliveRegion");
}

void ExecuteTrackbar(const Tokens&) {
    logNotImplemented(L"trackbar");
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
