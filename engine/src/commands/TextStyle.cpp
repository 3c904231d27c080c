// The style commands of text boxes (font, size, colour, shadow, direction, skin, wait icon and the rest).
// Each pushes a new text state for the main line on the named box, or on the current textbox when token 1
// is the value itself, and then changes that state.
#include <SFML/Graphics/Font.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/TextCommands.h"
#include "entities/TextLimits.h"
#include "entities/EntityRegistry.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

TextboxPtr getTextboxWithName(const std::wstring& name) {
    EntityPtr e = getEntityWithName(name, true);
    // The backlog's box too: its look may be set after backlogConfig as well as before.
    if (e && (e->getNType() == NTYPE_TEXTBOX || e->getNType() == NTYPE_BACKLOG_TEXTBOX))
        return std::static_pointer_cast<NTextbox>(e);
    // A button's label box joins here once buttons keep one.
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"WARNING. (mainline:%i,curline:%i) entity:'%s' does not exist or not a textbox  \n", mainLine(),
        Services::CurParser() ? Services::CurParser()->readlineno : -1, name.c_str());
    return nullptr;
}

sTextbox* pushAndGetSTextWithName(const std::wstring& name) {
    TextboxPtr box = getTextboxWithName(name);
    if (!box) {
        NHelper::OutputDebugStringN(
            Severity::warning, L"\nWARNING. [pushAndGetSTextWithName] Textbox does not exist. name:%s \n",
            name.c_str());
        return nullptr;
    }
    sTextbox* s = box->pushNewTextState(mainLine());
    if (!s)
        NHelper::OutputDebugStringN(
            Severity::error, L"\nERROR. [pushAndGetSTextWithName] could not push new text state. name:%s \n",
            name.c_str());
    return s;
}

sTextbox* getTextStateForCommand(const std::wstring& token1, bool& named) {
    named = true;
    if (sTextbox* s = pushAndGetSTextWithName(token1)) return s;
    named = false;
    const NovelState* vars = Services::SysVars();
    return vars ? pushAndGetSTextWithName(vars->curUseTextareaName.current()) : nullptr;
}

FontPtr loadFont(const std::wstring& file) {
    const NovelState* vars = Services::SysVars();
    const std::wstring folder = vars ? vars->resourceFolders[0].first : std::wstring(L"Fonts/");
    FontPtr font;
    if (!ResourcePool::getResource(font, folder + file)) return nullptr;
    return font;
}

bool tokenToInt(const std::wstring& token, int32_t& out) {
    return NHelper::isNumber({token}, true) && NHelper::toInt(token, out);
}

namespace {

// The state and the index of the value token; null when no box could take the command or the value is
// missing (the state is pushed either way).
sTextbox* styleTarget(const Tokens& t, size_t& v) {
    if (t.size() < 2) return nullptr;
    bool named = false;
    sTextbox* s = getTextStateForCommand(t[1], named);
    v = named ? 2 : 1;
    return (s && t.size() >= v + 1) ? s : nullptr;
}

// Commands whose value is one number.
template <class Apply> void numberCommand(const Tokens& t, Apply apply) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    int32_t n = 0;
    if (s && tokenToInt(t[v], n)) apply(*s, n);
}

} // namespace

void ExecuteTextFont(const Tokens& t) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    if (!s) return;
    if (FontPtr font = loadFont(t[v]))
        s->setFont(font);
    else
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n", t[v].c_str());
}

void ExecuteTextSize(const Tokens& t) {
    numberCommand(t, [](sTextbox& s, int32_t n) { s.setCharacterSize(clampFontSize(n)); });
}

void ExecuteTextLineSize(const Tokens& t) {
    numberCommand(t, [](sTextbox& s, int32_t n) { s.textLineSize = n; });
}

void ExecuteTextSpeed(const Tokens& t) {
    numberCommand(t, [](sTextbox& s, int32_t n) { s.textSpeed = n; });
}

void ExecuteTextColour(const Tokens& t) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    if (!s) return;
    const bool three = t.size() == v + 3;
    const auto rgb = NHelper::parseRGB({t[v], three ? t[v + 1] : L"", three ? t[v + 2] : L""});
    s->setTextColour(sf::Color(static_cast<sf::Uint8>(rgb[0]), static_cast<sf::Uint8>(rgb[1]),
                               static_cast<sf::Uint8>(rgb[2]), 255));
}

void ExecuteTextBold(const Tokens& t) {
    size_t v = 0;
    if (sTextbox* s = styleTarget(t, v)) {
        const sf::Uint32 style = s->getStyle();
        s->setStyle(t[v] == L"true" ? (style | sf::Text::Bold)
                                    : (style & ~static_cast<sf::Uint32>(sf::Text::Bold)));
    }
}

void ExecuteTextShadow(const Tokens& t) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    int32_t size = 0;
    if (!s || !tokenToInt(t[v], size)) return;
    // Exactly three colour numbers give the colour; any other count leaves the shadow opaque black.
    sf::Color colour(0, 0, 0, 255);
    if (t.size() == v + 4) {
        int32_t r = 0, g = 0, b = 0;
        if (!tokenToInt(t[v + 1], r) || !tokenToInt(t[v + 2], g) || !tokenToInt(t[v + 3], b)) return;
        colour =
            sf::Color(static_cast<sf::Uint8>(r), static_cast<sf::Uint8>(g), static_cast<sf::Uint8>(b), 255);
    }
    s->setShadow(size, colour);
}

void ExecuteTextWordWrap(const Tokens& t) {
    size_t v = 0;
    if (sTextbox* s = styleTarget(t, v)) s->wordWrap = t[v] == L"true";
}

void ExecuteTextDir(const Tokens& t) {
    size_t v = 0;
    if (sTextbox* s = styleTarget(t, v))
        s->textVertical = t[v] == Services::pNCommands->getScriptString(L"CmdOptions_vertical");
}

void ExecuteTextAlignment(const Tokens& t) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    if (!s) return;
    NovelCommands& words = *Services::pNCommands;
    if (t[v] == words.getScriptString(L"CmdOptions_left"))
        s->textAlignment = 0;
    else if (t[v] == words.getScriptString(L"CmdOptions_right"))
        s->textAlignment = 1;
    else if (t[v] == words.getScriptString(L"CmdOptions_middle"))
        s->textAlignment = 2;
}

void ExecuteTextboxSkin(const Tokens& t) {
    size_t v = 0;
    sTextbox* s = styleTarget(t, v);
    if (!s) return;
    if (t.size() == v + 1 && t[v] == L"none") {
        s->clearSkin();
        return;
    }
    int32_t a = 0, b = 0;
    if (t.size() == v + 3 && tokenToInt(t[v + 1], a) && tokenToInt(t[v + 2], b)) s->loadSkin(t[v], a, b);
}

void ExecuteTextWaitIcon(const Tokens& t) {
    size_t v = 0;
    if (sTextbox* s = styleTarget(t, v)) s->loadWaitIcon(t[v]);
}

void registerTextStyleCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"textFont", 2, 3, Match::exact}, 170, [](CommandContext& c) { ExecuteTextFont(c.tokens); }},
            {{L"textSize", 2, 3, Match::exact},
             180,
             [](CommandContext& c) { ExecuteTextSize(c.tokens); },
             L"<n"},
            {{L"textLineSize", 2, 3, Match::exact},
             190,
             [](CommandContext& c) { ExecuteTextLineSize(c.tokens); },
             L"<n"},
            {{L"textColour", 2, 5, Match::exact},
             200,
             [](CommandContext& c) { ExecuteTextColour(c.tokens); }},
            {{L"textSpeed", 2, 3, Match::exact},
             210,
             [](CommandContext& c) { ExecuteTextSpeed(c.tokens); },
             L"<n"},
            {{L"textBold", 2, 3, Match::exact}, 220, [](CommandContext& c) { ExecuteTextBold(c.tokens); }},
            {{L"textShadow", 2, 6, Match::exact},
             230,
             [](CommandContext& c) { ExecuteTextShadow(c.tokens); }},
            {{L"textWordWrap", 2, 3, Match::exact},
             240,
             [](CommandContext& c) { ExecuteTextWordWrap(c.tokens); }},
            {{L"textDir", 2, 3, Match::exact}, 250, [](CommandContext& c) { ExecuteTextDir(c.tokens); }},
            {{L"textboxSkin", 2, 5, Match::exact},
             270,
             [](CommandContext& c) { ExecuteTextboxSkin(c.tokens); }},
            {{L"textWaitIcon", 2, 3, Match::exact},
             280,
             [](CommandContext& c) { ExecuteTextWaitIcon(c.tokens); }},
            {{L"textAlignment", 2, 3, Match::exact},
             300,
             [](CommandContext& c) { ExecuteTextAlignment(c.tokens); }},
        });
}

} // namespace qle::CmdHandlers
