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
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

// A signed decimal that fits in 32 bits, tested without the number check's warning: the search for x tries
// the command word and the name first.
bool quietNumber(const std::wstring& token, int32_t& out) {
    // A leading '+' or '-' is skipped, so an empty token or a lone sign reaches the end at once
    // and fails.
    size_t i = !token.empty() && (token[0] == L'+' || token[0] == L'-') ? 1 : 0;
    if (i == token.size()) return false;
    int64_t value = 0;
    for (; i < token.size(); ++i) {
        if (!std::iswdigit(token[i])) return false;
        value = value * 10 + (token[i] - L'0');
        // The bound is one above INT32_MAX so that "-2147483648" can pass. Stopping here also
        // keeps a long run of digits from overflowing int64.
        if (value > 2147483648LL) return false;
    }
    if (token[0] == L'-') value = -value;
    // "2147483648" passes the loop but fails here once no minus sign has made it negative.
    if (value > 2147483647LL) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Unlike the audio file's repeatWord, this lookup needs game.pNCommands to be set.
const std::wstring& keyword(Game& game, const wchar_t* key) {
    return game.pNCommands->getScriptString(key);
}

// button name [img1 [img2 [img3]]] x y layer [ignoreTrans-word] [noCamera-word] [action [operand ...]]
// (sysButton declares the same arguments).
bool parseButton(Game& game, const Tokens& t, ButtonRecord& button) {
    const Args args(game, L"button", t);
    int32_t number = 0; // a name that is a number would be read as x in older scripts: refused
    // One warning covers every failure: an Args mismatch, a numeric name, or an x, y or layer that
    // is not a number. quietNumber keeps those tests silent.
    if (!args.ok() || quietNumber(args.str(L"name"), number) || !quietNumber(args.str(L"x"), button.x) ||
        !quietNumber(args.str(L"y"), button.y) || !quietNumber(args.str(L"layer"), button.layer)) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. TOKEN NOT A NUMBER \n");
        return false;
    }
    button.name = args.str(L"name");
    // The image list may be empty. The declaration allows up to three images or the "none" word.
    button.images = args.list(L"images");
    button.ignoreTrans = args.has(L"trans");
    // A button sits in the camera unless the noCamera word is present.
    button.inCamera = !args.has(L"camera");
    const Tokens action = args.list(L"action");
    // The first action token becomes the action and the rest become its operands. An absent action
    // leaves both at their defaults.
    if (!action.empty()) {
        button.action = action[0];
        button.operands.assign(action.begin() + 1, action.end());
    }
    button.noneWord = keyword(game, L"CmdOptions_none");
    // textProgressWord is only set when the game defines a textProgress command.
    if (const auto& progress = game.pNCommands->getCommand(L"textProgress"))
        button.textProgressWord = progress->name();
    return true;
}

// The caption centred on the button's current look.
// A caption larger than its button is made smaller (down to a legible minimum) until it fits inside:
// buttons are drawn for their captions, and a caption spilling over its neighbours is never what was meant.
void shrinkToFit(sTextbox& text, const sf::FloatRect& button) {
    // Runs at most eight passes. Each pass sets the size to floor(size × the tighter of the width
    // and height ratios), but always at least one point smaller and never below kSmallest. For
    // example, size 20 with text 200 wide in a 100-wide button gives a scale of 0.5, so the size
    // becomes 10.
    constexpr unsigned kSmallest = 6;
    for (int step = 0; step < 8; ++step) {
        const sf::FloatRect T = text.getLocalBounds();
        const unsigned size = text.getCharacterSize();
        if ((T.width <= button.width && T.height <= button.height) || size <= kSmallest) return;
        // Clamping the measured size to at least 1 keeps an empty text from dividing by zero.
        const float scale =
            std::min(button.width / std::max(T.width, 1.f), button.height / std::max(T.height, 1.f));
        const unsigned smaller = static_cast<unsigned>(std::floor(static_cast<float>(size) * scale));
        // The size - 1 cap makes each pass shrink even when the floor would keep the size. Without
        // it a scale just under 1 could repeat uselessly.
        text.setCharacterSize(std::max(kSmallest, std::min(smaller, size - 1)));
    }
}

// The caption is fitted and centred on the global bounds of the button's current look. Without a
// look the caption stays where it is.
void placeCaption(sTextbox& text, NButton& button) {
    sSprite* look = button.getCurActiveEntity();
    if (!look) return;
    const sf::FloatRect S = look->getGlobalBounds();
    shrinkToFit(text, S);
    const sf::FloatRect T = text.getLocalBounds();
    // Subtracting T.left and T.top removes the glyph offset of the local bounds, and flooring
    // keeps the text on whole pixels.
    text.setPosition(std::floor((S.width - T.width) / 2 + S.left - T.left),
                     std::floor((S.height - T.height) / 2 + S.top - T.top));
    // The recorded size is measured after shrinking, so it matches what is drawn.
    text.width = static_cast<int32_t>(T.width);
    text.height = static_cast<int32_t>(T.height);
}

void setTouchText(Game& game, const Tokens& t, bool touch) {
    const Args args(game, touch ? L"onBtnTouch" : L"onBtnNotTouch", t);
    if (!args.ok()) return;
    const ButtonPtr button = getButtonWithName(game, args.str(L"button"));
    if (!button) return;
    // A state for the main script's current line is pushed first, and the touch text is written to
    // whichever state is current afterwards.
    button->pushNewState(mainLine(game));
    sButton* s = button->currentState();
    if (!s) return;
    (touch ? s->onTouch : s->onNotTouch) = NHelper::joinTokens(args.list(L"command"));
}

} // namespace

void ExecuteButton(Game& game, const Tokens& tokens, bool isSysButton, const std::wstring& srcScriptName) {
    ButtonRecord button;
    button.isSysButton = isSysButton;
    button.srcScriptName = srcScriptName;
    // createButton only runs for a line that parses completely.
    if (parseButton(game, tokens, button)) createButton(game, button);
}

void ExecuteBtnText(Game& game, const Tokens& t) {
    const Args args(game, L"btnText", t);
    int32_t size = 0;
    // Reading the size also stands in for the match check. A failed read ends the command before
    // any entity is made.
    if (!args.number(L"size", size)) return;
    const std::wstring& name = args.str(L"button");
    const ButtonPtr button = getButtonWithName(game, name);
    if (!button) return;
    // No wrap width, no height limit, no layer: the caption is as large as its text and drawn by its button.
    auto label = std::make_shared<NTextbox>(game, NTYPE_TEXTBOX, name + L"_text", -1, -1, -1);
    sTextbox* s = label->pushNewTextState(mainLine(game));
    // If pushing gives no new state, the label's current state is used instead.
    if (!s) s = &label->getCurrentTextState();
    const FontPtr font = loadFont(game, args.str(L"font"));
    if (!font) {
        // A font that fails to load ends the command, and the new label is dropped without being
        // attached.
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n",
                                    args.str(L"font").c_str());
        return;
    }
    s->setFont(font);
    s->setCharacterSize(clampFontSize(size));
    s->setStyle(sf::Text::Bold);
    s->setShadow(1, sf::Color(0, 0, 0, 255));
    s->clearSkin();
    s->textVertical = false;
    s->textSpeed = 0;
    const Tokens words = args.list(L"text");
    // The text must start with a double quote. Only that opening quote is removed, and the
    // remaining tokens are rejoined with single spaces.
    if (words[0].empty() || words[0][0] != L'"') return;
    std::wstring text = words[0].substr(1);
    for (size_t i = 1; i < words.size(); ++i)
        text += L' ' + words[i];
    s->setString(text);
    // The caption is placed against the button's look before a new button state is pushed, and the
    // label is then attached to that new state.
    placeCaption(*s, *button);
    button->pushNewState(mainLine(game));
    if (sButton* look = button->currentState()) look->label = label;
}

void ExecuteButtonBasicRes(Game& game, const Tokens& t) {
    const Args args(game, L"btnBasicRes", t);
    if (!args.ok()) return;
    NovelState& vars = *game.SysVars();
    // The order is fixed: three images and then two sounds, which is also the order the log line
    // below uses.
    const std::vector<std::wstring> res = {args.str(L"untouched"), args.str(L"touched"), args.str(L"clicked"),
                                           args.str(L"touchedSound"), args.str(L"clickedSound")};
    // Entries from the main script's current line onward are erased first, so the new set takes
    // their place.
    vars.buttonBasicResources.eraseFrom(mainLine(game));
    vars.buttonBasicResources.set(res, false);
    NHelper::OutputDebugStringN(
        Severity::info,
        L"[ExecuteButtonBasicRes] updated. untouched-img:%s touched-img:%s, clicked-img:%s, "
        L"touched-sound:%s, clicked-sound:%s \n",
        res[0].c_str(), res[1].c_str(), res[2].c_str(), res[3].c_str(), res[4].c_str());
}

void ExecuteOnBtnTouch(Game& game, const Tokens& t) {
    setTouchText(game, t, true);
}

void ExecuteOnBtnNotTouch(Game& game, const Tokens& t) {
    setTouchText(game, t, false);
}

// Tokens are ignored. Only the script name of the current position is kept, and only in game mode
// when the position is known; the line number is read but dropped.
void ExecuteBtnAliveRegion(Game& game, const Tokens&) {
    NovelState& vars = *game.SysVars();
    if (!vars.gameMode) return;
    std::wstring script;
    int32_t line = 0;
    if (game.Lines().position(script, line)) vars.buttonRegions.push_back(script);
}

void ExecuteTrackbar(Game& game, const Tokens& t) {
    const Args args(game, L"trackbar", t);
    TrackbarRecord r;
    // The four numbers are required. Any that fails ends the command before a trackbar is made.
    if (!args.number(L"x", r.x) || !args.number(L"y", r.y) || !args.number(L"layer", r.layer) ||
        !args.number(L"length", r.length))
        return;
    r.name = args.str(L"name");
    r.variable = args.str(L"variable");
    r.image = args.str(L"image");
    const std::wstring &min = args.str(L"min"), &max = args.str(L"max");
    int32_t lo = 0, hi = 0;
    // A range whose ends are equal is no range, unless it is -1 -1.
    if (args.has(L"min") && quietNumber(min, lo) && quietNumber(max, hi) && (lo == -1 || min != max)) {
        r.hasRange = true;
        r.varMin = lo;
        r.varMax = hi;
    }
    createTrackbar(game, r);
}

// button and sysButton share one declaration. They differ only in the isSysButton flag, and both
// pass an empty source script name.
void registerButtonCommands(CommandTable& table) {
    table.insert(table.end(),
                 {
                     {{L"button", 5, -1, Match::exact},
                      50,
                      [](CommandContext& c) { ExecuteButton(c.game, c.tokens, false, std::wstring()); },
                      L"name:w [images:Images/|none...] x:n y:n layer:n [trans:=ignoreTrans] "
                      L"[camera:=noCamera] [action:action]"},
                     {{L"sysButton", 5, -1, Match::exact},
                      60,
                      [](CommandContext& c) { ExecuteButton(c.game, c.tokens, true, std::wstring()); },
                      L"name:w [images:Images/|none...] x:n y:n layer:n [trans:=ignoreTrans] "
                      L"[camera:=noCamera] [action:action]"},
                     {{L"btnText", 5, -1, Match::exact},
                      70,
                      [](CommandContext& c) { ExecuteBtnText(c.game, c.tokens); },
                      L"button:w font:Fonts/ size:n text:text"},
                     {{L"btnBasicRes", 4, -1, Match::exact},
                      80,
                      [](CommandContext& c) { ExecuteButtonBasicRes(c.game, c.tokens); },
                      L"untouched:Images/|none touched:Images/|none clicked:Images/|none [touchedSound:w] "
                      L"[clickedSound:w] [more:w...]"},
                     {{L"onBtnTouch", 3, -1, Match::exact},
                      90,
                      [](CommandContext& c) { ExecuteOnBtnTouch(c.game, c.tokens); },
                      L"button:w command:text"},
                     {{L"onBtnNotTouch", 3, -1, Match::exact},
                      100,
                      [](CommandContext& c) { ExecuteOnBtnNotTouch(c.game, c.tokens); },
                      L"button:w command:text"},
                     {{L"btnAliveRegion", 1, 0, Match::exact},
                      110,
                      [](CommandContext& c) { ExecuteBtnAliveRegion(c.game, c.tokens); },
                      L""},
                     {{L"trackbar", 8, -1, Match::exact},
                      730,
                      [](CommandContext& c) { ExecuteTrackbar(c.game, c.tokens); },
                      L"name:w x:n y:n layer:n length:n variable:w [min:n max:n] image:Images/"},
                 });
}

} // namespace qle::CmdHandlers
