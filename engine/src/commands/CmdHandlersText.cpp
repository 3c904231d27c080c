// Text commands: dialogue lines, creating and choosing text boxes, the inline text label, reading modes and
// the backlog. The style commands that change one setting of a box are in TextStyle.cpp.
#include <SFML/Graphics/Font.hpp>

#include "commands/CharacterCommands.h"
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/TextCommands.h"
#include "entities/TextLimits.h"
#include "entities/Backlog.h"
#include "entities/EntityRegistry.h"
#include "entities/Sprite.h"
#include "script/LineClass.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "speech/SelfVoicing.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::wstring::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

bool isTextbox(const EntityPtr& e) {
    return e && (e->getNType() == NTYPE_TEXTBOX || e->getNType() == NTYPE_BACKLOG_TEXTBOX);
}

struct DialogueText {
    std::wstring text;
    bool noWait = false;    // "\c": this line does not wait even with auto-wait on
    bool forceWait = false; // "\w": this line waits for a click
};

// The text of a dialogue line with its marks applied: leading dots become line breaks (unless a backslash
// comes first: "\..." shows the dots), "\n" a line break,
// "\c" and "\w" are noted and removed, and an escaped "\\n" stays the two characters backslash and n.
DialogueText parseDialogue(const std::wstring& line, bool newLine) {
    DialogueText d;
    std::wstring text = line.substr(std::min(line.size(), static_cast<size_t>(newLine ? 1 : 2)));
    if (text.rfind(L"\\.", 0) == 0) {
        text.erase(0, 1); // "\..." shows its dots: an ellipsis at the start of a line
    } else {
        const size_t dots = std::min(text.find_first_not_of(L'.'), text.size());
        text = std::wstring(dots, L'\n') + text.substr(dots);
    }
    d.noWait = text.find(L"\\c") != std::wstring::npos;
    d.forceWait = text.find(L"\\w") != std::wstring::npos;
    replaceAll(text, L"\\n", L"\n");
    replaceAll(text, L"\\c", L"");
    replaceAll(text, L"\\w", L"");
    replaceAll(text, L"\r", L"");
    replaceAll(text, L"\\\n", L"\\n");
    d.text = std::move(text);
    return d;
}

// The line as shown, read aloud after its speaker's name (backlogName, as the backlog shows it) when it
// starts a paragraph, in the language of the character speaking when it has one. A game without a speaker
// has no such variable: looked up quietly.
void speakShownLine(const NovelState& vars, const std::wstring& text, NTextbox& box, bool newLine) {
    Game& game = box.game;
    const auto speaker = vars.variables.find(kSpeakerVariable);
    const Character* character = vars.characters.speaking();
    speech::speakLine(newLine && speaker != vars.variables.end() ? speaker->second : std::wstring(),
                      displayTextFor(game, text, box.getCurrentTextState().maxChars),
                      character ? character->language : std::string());
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

} // namespace

void ExecuteLine(Game& game, const Tokens&, const std::wstring& line, bool newLine) {
    const DialogueText d = parseDialogue(line, newLine);
    NovelState& vars = *game.SysVars();
    const std::wstring boxName = vars.curUseTextareaName.currentAtLine();
    EntityPtr e = getEntityWithName(game, boxName, true);
    if (!e || e->getNType() != NTYPE_TEXTBOX) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. (ExecuteLine) entity:'%s' does not exist or not a textbox  \n",
                                    boxName.c_str());
        return;
    }
    auto& box = static_cast<NTextbox&>(*e);
    box.pushNewText(d.text, mainLine(game), newLine);
    if (NBacklog* backlog = backlogEntity(game))
        backlog->pushNewLine(displayTextFor(game, d.text, box.getCurrentTextState().maxChars), newLine);
    if (!vars.gameMode) return;
    if (speech::selfVoicing()) speakShownLine(vars, d.text, box, newLine);
    if (d.forceWait || (vars.textAutoWait.currentAtLine() && !d.noWait)) {
        if (auto parser = game.CurParser()) parser->setState(PARSE_FIN);
    }
}

void ExecuteTilde(Game& game, const std::wstring& line) {
    const std::wstring rest = line.empty() ? std::wstring() : line.substr(1);
    if (startsWith(rest, L"\""))
        ExecuteLine(game, NHelper::tokenize(rest), rest, true);
    else if (startsWith(rest, L"-\""))
        ExecuteLine(game, NHelper::tokenize(rest), rest, false);
}

namespace {

// Re-use of an existing box by the textbox command; false when no state could be pushed.
bool reuseTextbox(NTextbox& box, bool camera, float x, float y, int32_t width, int32_t height) {
    Game& game = box.game;
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteTextarea] textarea:%s already exists. reusing \n",
                                box.getName().c_str());
    sTextbox* s = box.pushNewTextState(mainLine(game));
    if (!s) return false;
    const sf::Color c = s->getFillColor();
    s->setFillColor(sf::Color(c.r, c.g, c.b, 255));
    s->visible = true;
    box.setInCamera(camera);
    s->setOrigin(0.f, 0.f);
    s->setPosition(x, y);
    s->width = width;
    s->height = height;
    box.tweens.clear();
    box.setHidden(false);
    return true;
}

} // namespace

void ExecuteTextarea(Game& game, const Tokens& t) {
    const Args args(game, L"textbox", t);
    int32_t x = 0, y = 0, layer = 0, width = 0, height = 0, size = 0;
    if (!args.number(L"x", x) || !args.number(L"y", y) || !args.number(L"layer", layer) ||
        !args.number(L"width", width) || !args.number(L"height", height) || !args.number(L"size", size))
        return;
    const bool camera = !args.has(L"camera");
    const std::wstring& name = args.str(L"name");
    TextboxPtr box;
    if (EntityPtr e = getEntityWithName(game, name, true)) {
        if (!isTextbox(e)) {
            NHelper::OutputDebugStringN(
                Severity::error, L"\nERROR. (ExecuteTextarea) name:'%s' is already used by a non textbox  \n",
                name.c_str());
            return;
        }
        box = std::static_pointer_cast<NTextbox>(e);
        if (!reuseTextbox(*box, camera, static_cast<float>(x), static_cast<float>(y), width, height)) return;
    } else {
        box = std::make_shared<NTextbox>(game, NTYPE_TEXTBOX, name, width, height, layer);
        box->setInCamera(camera);
        box->getCurrentTextState().setPosition(static_cast<float>(x), static_cast<float>(y));
        InsNovelEntity(game, box, layer, name);
    }
    FontPtr font = loadFont(game, args.str(L"font"));
    if (!font) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n",
                                    args.str(L"font").c_str());
        return;
    }
    sTextbox& s = box->getCurrentTextState();
    s.setFont(font);
    s.setCharacterSize(clampFontSize(size));
}

void ExecuteUseTextbox(Game& game, const Tokens& t) {
    NovelState& vars = *game.SysVars();
    const std::wstring& box = Args(game, L"useTextbox", t).str(L"box");
    if (isTextbox(getEntityWithName(game, box, true))) {
        NHelper::OutputDebugStringN(Severity::info, L"[ExecuteUseTextbox] assigning textbox:%s \n",
                                    box.c_str());
        vars.curUseTextareaName.set(box, false);
        return;
    }
    NHelper::OutputDebugStringN(
        Severity::error, L"\nERROR. (ExecuteUseTextbox) entity:'%s' does not exist or not a textbox  \n",
        box.c_str());
    vars.curUseTextareaName.set(L"", false);
}

void InitTextarea(Game& game, const TextareaRecord& r) {
    TextboxPtr box;
    bool created = false;
    if (EntityPtr e = getEntityWithName(game, r.name, true)) {
        if (e->getNType() != NTYPE_TEXTBOX) {
            NHelper::OutputDebugStringN(
                Severity::error, L"\nERROR. (InitTextarea) name:%s is already used by a non-textbox \n",
                r.name.c_str());
            return;
        }
        box = std::static_pointer_cast<NTextbox>(e);
        sTextbox* pushed = box->pushNewTextState(mainLine(game));
        const sf::Color c = pushed->getFillColor();
        pushed->setFillColor(sf::Color(c.r, c.g, c.b, 255));
        pushed->visible = true;
        box->setHidden(false);
    } else {
        box = std::make_shared<NTextbox>(game, NTYPE_TEXTBOX, r.name, r.width, r.height, r.layer);
        created = true;
    }
    FontPtr font = loadFont(game, r.font);
    if (!font) {
        NHelper::OutputDebugStringN(Severity::info, L"failed to load font \n");
        return;
    }
    sTextbox& s = box->getCurrentTextState();
    s.setFont(font);
    s.setPosition(static_cast<float>(r.x), static_cast<float>(r.y));
    s.setCharacterSize(clampFontSize(r.size));
    s.textSpeed = r.speed;
    if (r.bold) s.setStyle(s.getStyle() | sf::Text::Bold);
    s.setShadow(r.shadow, sf::Color(0, 0, 0, 255));
    s.textVertical = r.vertical;
    box->setInCamera(r.inCamera);
    if (s.textVertical) {
        box->pushNewText(r.text, mainLine(game), true);
    } else {
        s.setString(r.text);
        box->stopFlow();
    }
    if (created) InsNovelEntity(game, box, r.layer, r.name);
}

void SetTextboxMaxChars(Game& game, const std::wstring& name, int maxChars) {
    EntityPtr e = getEntityWithName(game, name, false);
    if (e && e->getNType() == NTYPE_TEXTBOX)
        static_cast<NTextbox&>(*e).getCurrentTextState().maxChars = maxChars;
}

void ExecuteTextAutoWait(Game& game, const Tokens& t) {
    const Args args(game, L"textAutoWait", t);
    if (args.ok()) game.SysVars()->textAutoWait.set(args.str(L"state") == L"on", false);
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteTextAutoWait] textAutoWait = %s \n",
                                args.str(L"state").c_str());
}

void ExecuteTextProgress(Game& game, const Tokens& t) {
    NovelState& vars = *game.SysVars();
    int32_t n = 0;
    ReadMethod asked = ReadMethod::manual;
    if (!vars.gameMode || !Args(game, L"textProgress", t).number(L"method", n)) return;
    if (!readMethodFromNumber(n, asked)) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (ExecuteTextProgress) no reading method %i: ignored \n", n);
        return;
    }
    vars.textReadMethod = vars.textReadMethod == asked ? ReadMethod::manual : asked;
}

namespace {

// The backlog's slider ball: a vertical slider on the track from y to y + length.
void makeBacklogScrollbar(Game& game, const Args& args) {
    int32_t x = 0, y = 0, length = 0;
    if (!args.number(L"x", x) || !args.number(L"y", y) || !args.number(L"length", length)) return;
    createBacklogScrollBall(game, args.str(L"ball"), x, y, length);
}

} // namespace

void ExecuteBacklogConfig(Game& game, const Tokens& t) {
    const Args args(game, L"backlogConfig", t);
    if (!args.ok()) return;
    const std::wstring& name = args.str(L"box");
    TextboxPtr box = getTextboxWithName(game, name);
    NBacklog* backlog = backlogEntity(game);
    if (!box || !backlog) return;
    NovelState& vars = *game.SysVars();
    box->setVisible(false);
    box->setNType(NTYPE_BACKLOG_TEXTBOX);
    backlog->setTextbox(box);
    vars.backlogTextareaName.set(name, false);
    makeBacklogScrollbar(game, args);
    backlog->setVoiceButtons(args.str(L"button"), args.str(L"button2"));
    if (vars.curUseTextareaName.currentAtLine() == name) vars.curUseTextareaName.set(L"", false);
}

void ExecuteBacklogReset(Game& game, const Tokens&) {
    if (!game.SysVars()->gameMode) return;
    if (NBacklog* backlog = backlogEntity(game)) backlog->clear();
}

namespace {

// The tokens of a line as written, quotes joined but variables not expanded: a label keeps its "{{name}}"
// so that it shows the variable's value whenever it changes. Tokens as dispatched when the two disagree.
Tokens unexpandedTokens(const std::wstring& line, const Tokens& expanded) {
    Tokens raw = NHelper::tokenize(line);
    std::wstring edited;
    classifyLine(line, raw, false, true, edited, nullptr);
    return raw.size() == expanded.size() ? raw : expanded;
}

// The words of a label as it shows them: quotes around the first word dropped (a label that starts with a
// number is quoted), the words joined by single spaces.
std::wstring labelText(const Tokens& words) {
    std::wstring text = words[0];
    const bool closingQuote = !text.empty() && text.back() == L'\'';
    if (!text.empty() && text[0] == L'\'') text.erase(0, 1);
    if (closingQuote && !text.empty()) text.pop_back();
    for (size_t j = 1; j < words.size(); ++j)
        text += L' ' + words[j];
    return text;
}

// The inline text command: text name x y layer font size [maxChars] [noCamera-word] text...
// A number is the maximum only when text follows it, so a label may be a number ("{{vn_slotPageNum}}").
// The label keeps the line as written, its variables unexpanded, so that it shows their values as they
// change; a maximum that came from a variable, or is no whole number, is the first word of the label.
void runInlineText(Game& game, const Tokens& t, const std::wstring& line) {
    const Args args(game, L"text", t);
    if (!args.ok()) return;
    const Tokens raw = unexpandedTokens(line, t);
    Tokens words = args.list(L"words", raw);
    bool camera = !args.has(L"camera");
    int maxChars = -1;
    int32_t number = 0;
    const std::wstring& name = args.str(L"name");
    bool maxInLabel = false;
    if (args.has(L"max")) {
        maxInLabel =
            args.list(L"max", raw)[0] != args.str(L"max") || !NHelper::quietInt(args.str(L"max"), number);
        if (!maxInLabel) maxChars = number < 0 ? -1 : number;
    }
    if (maxInLabel) { // the label starts there, and a noCamera word after it is a word of the label
        Tokens label = args.list(L"max", raw);
        for (const Tokens& more : {args.list(L"camera", raw), words})
            label.insert(label.end(), more.begin(), more.end());
        words = std::move(label);
        camera = true;
    } else if (!args.has(L"camera") && words.size() == 1 &&
               args.str(L"words") == game.pNCommands->getScriptString(L"CmdOptions_noCamera")) {
        // The option word last on the line is the option, with no text after it.
        NHelper::OutputDebugStringN(
            Severity::warning, L"WARNING. [ParseTokens] text command without text: '%s' \n", name.c_str());
        return;
    }
    TextareaRecord box;
    box.name = name;
    box.font = args.str(L"font");
    box.text = labelText(words);
    box.inCamera = camera;
    if (args.number(L"x", box.x) && args.number(L"y", box.y) && args.number(L"layer", box.layer) &&
        args.number(L"size", box.size))
        InitTextarea(game, box);
    SetTextboxMaxChars(game, name, maxChars);
}

} // namespace

void registerTextCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"\"", -1, -1, Match::prefix},
             120,
             [](CommandContext& c) {
                 startNarration(c.game);
                 ExecuteLine(c.game, c.tokens, c.line, true);
                 c.parser.setTextBlock(true);
             }},
            {{L"-\"", -1, -1, Match::prefix},
             130,
             [](CommandContext& c) {
                 ExecuteLine(c.game, c.tokens, c.line, false);
                 c.parser.setTextBlock(true);
             }},
            {{L"~", -1, -1, Match::prefix}, 140, [](CommandContext& c) { ExecuteTilde(c.game, c.line); }},
            {{L"textbox", 9, 10, Match::exact},
             150,
             [](CommandContext& c) { ExecuteTextarea(c.game, c.tokens); },
             L"name:var x:n y:n layer:n width:n height:n font:Fonts/ size:n [camera:=noCamera]"},
            {{L"useTextbox", 2, 0, Match::exact},
             160,
             [](CommandContext& c) { ExecuteUseTextbox(c.game, c.tokens); },
             L"box:w"},
            {{L"textAutoWait", 2, 0, Match::exact},
             260,
             [](CommandContext& c) { ExecuteTextAutoWait(c.game, c.tokens); },
             L"state:w"},
            {{L"textProgress", 2, 0, Match::exact},
             290,
             [](CommandContext& c) { ExecuteTextProgress(c.game, c.tokens); },
             L"method:n"},
            {{L"text", 8, -1, Match::exact},
             310,
             [](CommandContext& c) { runInlineText(c.game, c.tokens, c.line); },
             L"name:var x:n y:n layer:n font:Fonts/ size:n [max:n] [camera:=noCamera] words:text"},
            {{L"backlogConfig", 6, -1, Match::exact},
             320,
             [](CommandContext& c) { ExecuteBacklogConfig(c.game, c.tokens); },
             L"box:w ball:Images/ x:n y:n length:n [button:w] [button2:w] [more:w...]"},
            {{L"backlogReset", 1, 0, Match::exact},
             330,
             [](CommandContext& c) { ExecuteBacklogReset(c.game, c.tokens); },
             L""},
        });
}

} // namespace qle::CmdHandlers
