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
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

// Both ordinary and backlog text boxes count as boxes; any other entity, or none, gives null after
// a warning naming the main line and the parser's current line (-1 with no parser).
TextboxPtr getTextboxWithName(Game& game, const std::wstring& name) {
    EntityPtr e = getEntityWithName(game, name, true);
    // The backlog's box too: its look may be set after backlogConfig as well as before.
    if (e && (e->getNType() == NTYPE_TEXTBOX || e->getNType() == NTYPE_BACKLOG_TEXTBOX))
        return std::static_pointer_cast<NTextbox>(e);
    // A button's label box joins here once buttons keep one.
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"WARNING. (mainline:%i,curline:%i) entity:'%s' does not exist or not a textbox  \n", mainLine(game),
        game.CurParser() ? game.CurParser()->readlineno : -1, name.c_str());
    return nullptr;
}

// A missing box is reported twice, by getTextboxWithName and here; a box that exists pushes a new
// text state tied to the main line.
sTextbox* pushAndGetSTextWithName(Game& game, const std::wstring& name) {
    TextboxPtr box = getTextboxWithName(game, name);
    if (!box) {
        NHelper::OutputDebugStringN(
            Severity::warning, L"\nWARNING. [pushAndGetSTextWithName] Textbox does not exist. name:%s \n",
            name.c_str());
        return nullptr;
    }
    sTextbox* s = box->pushNewTextState(mainLine(game));
    if (!s)
        NHelper::OutputDebugStringN(
            Severity::error, L"\nERROR. [pushAndGetSTextWithName] could not push new text state. name:%s \n",
            name.c_str());
    return s;
}

// Token 1 is tried as a box name first, so a value such as "24" still goes through the lookup and
// its warnings before the current textbox is used; named tells the caller whether token 1 was used
// up as the name.
sTextbox* getTextStateForCommand(Game& game, const std::wstring& token1, bool& named) {
    named = true;
    if (sTextbox* s = pushAndGetSTextWithName(game, token1)) return s;
    named = false;
    const NovelState* vars = game.SysVars();
    return vars ? pushAndGetSTextWithName(game, vars->curUseTextareaName.current()) : nullptr;
}

// The folder is the name in the first resource-folder entry, or "Fonts/" without system variables,
// so "a.ttf" is looked up as "Fonts/a.ttf" in the resource pool.
FontPtr loadFont(Game& game, const std::wstring& file) {
    const NovelState* vars = game.SysVars();
    const std::wstring folder = vars ? vars->resourceFolders[0].first : std::wstring(L"Fonts/");
    FontPtr font;
    if (!ResourcePool::getResource(font, folder + file)) return nullptr;
    return font;
}

// Both checks must pass: isNumber accepts a leading sign, then toInt must convert it too.
bool tokenToInt(const std::wstring& token, int32_t& out) {
    return NHelper::isNumber({token}, true) && NHelper::toInt(token, out);
}

namespace {

// The state of the box the command names (its box argument), else of the box in use; null when the tokens
// fit no form of the command or no box takes it (the state is pushed when one does).
sTextbox* styleTarget(Game& game, const Args& args) {
    // Tokens that fit no form of the command give null before any state is pushed.
    if (!args.ok()) return nullptr;
    // An explicit box argument wins; a failed lookup there gives null and does not fall back to
    // the current textbox.
    if (args.has(L"box")) return pushAndGetSTextWithName(game, args.str(L"box"));
    const NovelState* vars = game.SysVars();
    return vars ? pushAndGetSTextWithName(game, vars->curUseTextareaName.current()) : nullptr;
}

// Commands whose value is one number.
template <class Apply>
void numberCommand(Game& game, const wchar_t* word, const wchar_t* value, const Tokens& t, Apply apply) {
    // The state is pushed before the number is read, so a bad number still leaves a new, unchanged
    // state on the box.
    const Args args(game, word, t);
    sTextbox* s = styleTarget(game, args);
    int32_t n = 0;
    if (s && args.number(value, n)) apply(*s, n);
}

// Keeps only the low eight bits: 300 becomes 44 and -1 becomes 255.
sf::Uint8 byte(int32_t v) {
    return static_cast<sf::Uint8>(v);
}

} // namespace

void ExecuteTextFont(Game& game, const Tokens& t) {
    const Args args(game, L"textFont", t);
    sTextbox* s = styleTarget(game, args);
    if (!s) return;
    // When the font cannot be loaded the pushed state keeps its previous font and only an error
    // line is written.
    const std::wstring& file = args.str(L"font");
    if (FontPtr font = loadFont(game, file))
        s->setFont(font);
    else
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n", file.c_str());
}

void ExecuteTextSize(Game& game, const Tokens& t) {
    // The size is passed through clampFontSize, whereas line size and speed below are stored as
    // given.
    numberCommand(game, L"textSize", L"size", t,
                  [](sTextbox& s, int32_t n) { s.setCharacterSize(clampFontSize(n)); });
}

void ExecuteTextLineSize(Game& game, const Tokens& t) {
    numberCommand(game, L"textLineSize", L"size", t, [](sTextbox& s, int32_t n) { s.textLineSize = n; });
}

void ExecuteTextSpeed(Game& game, const Tokens& t) {
    numberCommand(game, L"textSpeed", L"ms", t, [](sTextbox& s, int32_t n) { s.textSpeed = n; });
}

void ExecuteTextColour(Game& game, const Tokens& t) {
    const Args args(game, L"textColour", t);
    sTextbox* s = styleTarget(game, args);
    if (!s) return;
    // One token is padded with two empty tokens so parseRGB always gets three; alpha is always
    // 255.
    const Tokens colour = args.list(L"colour"); // r g b, or one token (#RRGGBB)
    const auto rgb = NHelper::parseRGB(colour.size() == 3 ? colour : Tokens{colour[0], L"", L""});
    s->setTextColour(sf::Color(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), 255));
}

void ExecuteTextBold(Game& game, const Tokens& t) {
    const Args args(game, L"textBold", t);
    if (sTextbox* s = styleTarget(game, args)) {
        // Only the Bold bit changes and the other style bits are kept: Italic|Bold with "false"
        // gives Italic. Any value other than "true" clears it.
        const sf::Uint32 style = s->getStyle();
        s->setStyle(args.str(L"bold") == L"true" ? (style | sf::Text::Bold)
                                                 : (style & ~static_cast<sf::Uint32>(sf::Text::Bold)));
    }
}

void ExecuteTextShadow(Game& game, const Tokens& t) {
    const Args args(game, L"textShadow", t);
    sTextbox* s = styleTarget(game, args);
    int32_t size = 0;
    // Size is required; without it nothing is set.
    if (!s || !args.number(L"size", size)) return;
    // Three colour numbers give the colour; without them the shadow is opaque black.
    sf::Color colour(0, 0, 0, 255);
    if (args.has(L"r")) {
        int32_t r = 0, g = 0, b = 0;
        // Once r is given, g and b must parse as well, or the shadow is left as it was.
        if (!args.number(L"r", r) || !args.number(L"g", g) || !args.number(L"b", b)) return;
        colour = sf::Color(byte(r), byte(g), byte(b), 255);
    }
    s->setShadow(size, colour);
}

void ExecuteTextWordWrap(Game& game, const Tokens& t) {
    const Args args(game, L"textWordWrap", t);
    // Only the exact word "true" turns wrapping on; anything else turns it off.
    if (sTextbox* s = styleTarget(game, args)) s->wordWrap = args.str(L"wrap") == L"true";
}

void ExecuteTextDir(Game& game, const Tokens& t) {
    const Args args(game, L"textDir", t);
    // The comparison is with the script's word for vertical, so a game that renames the option
    // must use its own word here; any other value sets horizontal.
    if (sTextbox* s = styleTarget(game, args))
        s->textVertical = args.str(L"direction") == game.pNCommands->getScriptString(L"CmdOptions_vertical");
}

void ExecuteTextAlignment(Game& game, const Tokens& t) {
    const Args args(game, L"textAlignment", t);
    sTextbox* s = styleTarget(game, args);
    if (!s) return;
    NovelCommands& words = *game.pNCommands;
    const std::wstring& align = args.str(L"align");
    // Left is 0, right 1 and middle 2; a word that matches none leaves the alignment unchanged.
    if (align == words.getScriptString(L"CmdOptions_left"))
        s->textAlignment = 0;
    else if (align == words.getScriptString(L"CmdOptions_right"))
        s->textAlignment = 1;
    else if (align == words.getScriptString(L"CmdOptions_middle"))
        s->textAlignment = 2;
}

void ExecuteTextboxSkin(Game& game, const Tokens& t) {
    const Args args(game, L"textboxSkin", t);
    sTextbox* s = styleTarget(game, args);
    if (!s) return;
    const std::wstring& skin = args.str(L"skin");
    // Without the a and b numbers only "none" does anything, clearing the skin; another skin name
    // without numbers changes nothing.
    if (!args.has(L"a")) {
        if (skin == L"none") s->clearSkin();
        return;
    }
    int32_t a = 0, b = 0;
    // Both numbers must parse before the skin is loaded with them.
    if (args.number(L"a", a) && args.number(L"b", b)) s->loadSkin(game, skin, a, b);
}

void ExecuteTextWaitIcon(Game& game, const Tokens& t) {
    const Args args(game, L"textWaitIcon", t);
    if (sTextbox* s = styleTarget(game, args)) s->loadWaitIcon(game, args.str(L"icon"));
}

void registerTextStyleCommands(CommandTable& table) {
    // The last string of each row declares the arguments that the handlers read by name through
    // Args (box, font, size, colour and the rest); a bracketed part is optional, and a name
    // changed there must be changed in its handler too.
    table.insert(table.end(), {
                                  {{L"textFont", 2, 3, Match::exact},
                                   170,
                                   [](CommandContext& c) { ExecuteTextFont(c.game, c.tokens); },
                                   L"[box:w] font:Fonts/"},
                                  {{L"textSize", 2, 3, Match::exact},
                                   180,
                                   [](CommandContext& c) { ExecuteTextSize(c.game, c.tokens); },
                                   L"[box:w] size:n"},
                                  {{L"textLineSize", 2, 3, Match::exact},
                                   190,
                                   [](CommandContext& c) { ExecuteTextLineSize(c.game, c.tokens); },
                                   L"[box:w] size:n"},
                                  {{L"textColour", 2, 5, Match::exact},
                                   200,
                                   [](CommandContext& c) { ExecuteTextColour(c.game, c.tokens); },
                                   L"[box:w] colour:colour"},
                                  {{L"textSpeed", 2, 3, Match::exact},
                                   210,
                                   [](CommandContext& c) { ExecuteTextSpeed(c.game, c.tokens); },
                                   L"[box:w] ms:n"},
                                  {{L"textBold", 2, 3, Match::exact},
                                   220,
                                   [](CommandContext& c) { ExecuteTextBold(c.game, c.tokens); },
                                   L"[box:w] bold:w"},
                                  {{L"textShadow", 2, 6, Match::exact},
                                   230,
                                   [](CommandContext& c) { ExecuteTextShadow(c.game, c.tokens); },
                                   L"[box:w] size:n [r:n g:n b:n]"},
                                  {{L"textWordWrap", 2, 3, Match::exact},
                                   240,
                                   [](CommandContext& c) { ExecuteTextWordWrap(c.game, c.tokens); },
                                   L"[box:w] wrap:w"},
                                  {{L"textDir", 2, 3, Match::exact},
                                   250,
                                   [](CommandContext& c) { ExecuteTextDir(c.game, c.tokens); },
                                   L"[box:w] direction:=vertical|*"},
                                  {{L"textboxSkin", 2, 5, Match::exact},
                                   270,
                                   [](CommandContext& c) { ExecuteTextboxSkin(c.game, c.tokens); },
                                   L"[box:w] skin:Images/|none [a:n b:n]"},
                                  {{L"textWaitIcon", 2, 3, Match::exact},
                                   280,
                                   [](CommandContext& c) { ExecuteTextWaitIcon(c.game, c.tokens); },
                                   L"[box:w] icon:Images/"},
                                  {{L"textAlignment", 2, 3, Match::exact},
                                   300,
                                   [](CommandContext& c) { ExecuteTextAlignment(c.game, c.tokens); },
                                   L"[box:w] align:=left|right|middle"},
                              });
}

} // namespace qle::CmdHandlers
