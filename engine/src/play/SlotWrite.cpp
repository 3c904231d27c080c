// Building a save slot's document from the running game.
#include <pugixml.hpp>

#include <ctime>
#include <sstream>

#include <SFML/Graphics/Transformable.hpp>

#include "commands/CommandSignature.h"
#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/Camera.h"
#include "entities/Music.h"
#include "entities/Sound.h"
#include "entities/Sprite.h"
#include "entities/Textbox.h"
#include "entities/TextboxAccess.h"
#include "entities/TextureLoad.h"
#include "entities/Trackbar.h"
#include "play/SlotCharacters.h"
#include "play/SlotData.h"
#include "play/SlotText.h"
#include "resources/NStream.h"
#include "resources/ResourcePool.h"
#include "play/SlotWrite.h"
#include "services/VariablesStore.h"
#include "play/Replay.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Writes the wide value as a narrow string through NHelper::ws2s; pugixml's append_attribute adds
// a new attribute each time, so each name is set once per node.
void set(pugi::xml_node n, const char* attr, const std::wstring& v) {
    n.append_attribute(attr) = NHelper::ws2s(v).c_str();
}

// A pool key without its resource folder ("Images/a.png" -> "a.png"), the form the commands take.
std::wstring fileOf(const std::wstring& key) {
    // Only the first slash counts: "Images/sub/a.png" gives "sub/a.png", and a key with no slash
    // comes back unchanged.
    const size_t slash = key.find(L'/');
    return slash == std::wstring::npos ? key : key.substr(slash + 1);
}

std::wstring joined(const std::vector<float>& values) {
    // Space-separated with the stream's default float formatting, e.g. {1, 0.5} gives "1 0.5"; an
    // empty list gives an empty string.
    std::wostringstream out;
    for (size_t i = 0; i < values.size(); ++i)
        out << (i ? L" " : L"") << values[i];
    return out.str();
}

// The loop command that brings a looping tween back, as the loop command reads it: the mode, then for a
// counted loop "x" and the passes still to run, then the tween's own command.
// The loop word is the game's own (a command file may rename it), as a replayed line must be.
std::wstring loopLine(Game& game, const Tween& t) {
    // A tween whose command already is a loop over a tween command is saved as it stands, so it is
    // not wrapped in a second loop.
    if (loopTweenCommand(game, t.cmd)) return t.cmd;
    CmdHandlers::NamedValues values = {{L"mode", std::to_wstring(t.loopMode)}, {L"command", t.cmd}};
    if (t.loopMax >= 0) {
        // Passes left, rounded up to whole modes: loopMax 10, loopCount 3, loopMode 2 gives (10 -
        // 3 + 2 - 1) / 2 = 4, and the written count never drops below x1. A negative loopMax
        // writes no count. loopMode is above zero here because saveTweens skips every other tween.
        const int32_t left = (t.loopMax - t.loopCount + t.loopMode - 1) / t.loopMode;
        values.push_back({L"count", L"x" + std::to_wstring(left > 1 ? left : 1)});
    }
    // lineOf places mode, count and command where the loop command's declaration puts them.
    CmdHandlers::Tokens line = CmdHandlers::lineOf(game, L"loop", values);
    line[0] = game.pNCommands->getCommand(L"loop")->name(); // replayed as a script line: the game's word
    return NHelper::joinTokens(line);
}

void saveTweens(NEntity& e, pugi::xml_node n) {
    Game& game = e.game;
    pugi::xml_node holder;
    for (const auto& entry : e.tweens.map()) {
        const Tween& t = entry.second;
        // Only looping tweens are kept; the holder is made on the first one, so an entity without
        // them gets no tweens-looping child.
        if (t.loopMode <= 0) continue;
        if (!holder) holder = n.append_child("tweens-looping");
        pugi::xml_node tn = holder.append_child("tween");
        set(tn, "cmd", loopLine(game, t));
        tn.append_attribute("tweenType") = t.tweenType;
        set(tn, "tweenInitVals", joined(t.getInitVals(true)));
    }
}

void saveTransform(NEntity& e, pugi::xml_node n, bool colour) {
    const sf::Transformable* t = getTransformable(&e);
    if (!t) return;
    // Any non-zero origin is stored only as a centred-origin flag, not as its coordinates.
    n.append_attribute("centerOrigin") = t->getOrigin() != sf::Vector2f(0, 0);
    n.append_attribute("xPos") = t->getPosition().x;
    n.append_attribute("yPos") = t->getPosition().y;
    n.append_attribute("rotation") = t->getRotation();
    n.append_attribute("scale.x") = t->getScale().x;
    n.append_attribute("scale.y") = t->getScale().y;
    // The camera passes colour false, so only entities carry r, g, b and a.
    if (colour) {
        const sf::Color c = e.getColour();
        n.append_attribute("r") = c.r;
        n.append_attribute("g") = c.g;
        n.append_attribute("b") = c.b;
        n.append_attribute("a") = c.a;
    }
    // Tweens are saved only from here, so an entity without a Transformable keeps none of them.
    saveTweens(e, n);
}

void saveSprite(NSprite& s, pugi::xml_node n) {
    // An animated state keeps its full pool key; a still image loses its folder, matching the form
    // the image commands take.
    const sSprite& st = s.m_SpriteStates.current();
    set(n, "imageFileName", st.hasAnimation() ? st.getImageFileName() : fileOf(st.getImageFileName()));
    n.append_attribute("invertedVer") = st.invertedVer;
    n.append_attribute("invertedHor") = st.invertedHor;
}

void saveTextbox(NTextbox& b, pugi::xml_node n) {
    sTextbox& s = b.getCurrentTextState();
    n.append_attribute("width") = s.width;
    n.append_attribute("height") = s.height;
    set(n, "fontName", s.font ? fileOf(s.font->name) : std::wstring());
    n.append_attribute("fontSize") = s.getCharacterSize();
    n.append_attribute("textSpeed") = s.textSpeed;
    n.append_attribute("textStyle") = static_cast<int>(s.getStyle());
    n.append_attribute("textShadow") = s.textShadow;
    n.append_attribute("textShadow:r") = s.shadowColour.r;
    n.append_attribute("textShadow:g") = s.shadowColour.g;
    n.append_attribute("textShadow:b") = s.shadowColour.b;
    n.append_attribute("textVertical") = s.textVertical;
    n.append_attribute("textLineSize") = s.textLineSize;
    n.append_attribute("textAlignment") = s.textAlignment;
    n.append_attribute("textWordWrap") = s.wordWrap;
    n.append_attribute("maxChars") = s.maxChars;
    set(n, "text", s.getString().toWideString());
    // A skin is written only when it has a texture, and a wait icon only when it has a file name;
    // skin positions are truncated to whole pixels.
    if (s.skin && s.skin->getTexture()) {
        set(n, "skinFilename", fileOf(s.skin->getImageFileName()));
        n.append_attribute("skin_xPos") = static_cast<int>(s.skin->getPosition().x);
        n.append_attribute("skin_yPos") = static_cast<int>(s.skin->getPosition().y);
    }
    if (s.waitIcon && !s.waitIcon->getImageFileName().empty())
        set(n, "waitIconFilename", fileOf(s.waitIcon->getImageFileName()));
}

std::wstring imageOr(const TexturePtr& t) {
    // An empty texture name is saved as "none".
    const std::wstring name = textureNameOf(t);
    return name.empty() ? L"none" : fileOf(name);
}

// The action of a button whose click is built in (not a script line), as the button command wrote it, so a
// loaded or rolled-back scene gets its action back (older slots left it out: those buttons came back inert).
std::wstring builtInAction(const NButton& b) {
    switch (b.triggerType) {
    case TRIGGER_SCREEN:
        return L"screen " + std::to_wstring(b.windowModeValue);
    case TRIGGER_MSGVAR:
        return b.msgvarYes ? L"msgvar yes" : L"msgvar no";
    case TRIGGER_TEXTSKIP:
        return L"textSkip " + std::to_wstring(b.textSkipValue);
    case TRIGGER_VOICEREPLAY:
        return L"voiceReplay";
    case TRIGGER_OPEN:
        return L"open " + b.openTarget;
    default:
        return L""; // slots, the backlog's voice buttons and script lines are kept their own way
    }
}

void saveButton(NButton& b, pugi::xml_node n) {
    sButton* s = b.currentState();
    set(n, "srcScriptName", b.srcScriptName);
    n.append_attribute("triggerType") = b.triggerType;
    // The three images are untouched, touched and clicked, in that order; a button with no current
    // state writes "none" for each image and empty sounds.
    for (size_t i = 0; i < 3; ++i) {
        static const char* names[] = {"untouched_img", "touched_img", "clicked_img"};
        set(n, names[i], s ? imageOr(s->images[i]) : L"none");
    }
    set(n, "touched_sfx", s ? s->sounds[0] : L"");
    set(n, "clicked_sfx", s ? s->sounds[1] : L"");
    // A delete button needs its slot too, or a loaded game would bring it back without its action.
    if (b.triggerType == TRIGGER_SAVESLOT || b.triggerType == TRIGGER_LOADSLOT ||
        b.triggerType == TRIGGER_SAVEDELETE)
        n.append_attribute("slotNumber") = b.slotNumber;
    // Script-driven buttons keep their click line even when it is empty; other kinds get their
    // built-in action. An exec button with no state writes no exec_line, since builtInAction
    // returns empty for it.
    if ((b.triggerType == TRIGGER_EXEC || b.triggerType == TRIGGER_TEXTPROGRESS ||
         b.triggerType == TRIGGER_BACKLOG) &&
        s)
        set(n, "exec_line", s->onClick);
    else if (const std::wstring action = builtInAction(b); !action.empty())
        set(n, "exec_line", action);
    if (s && !s->onTouch.empty()) set(n, "exec_line_touch", s->onTouch);
    if (s && !s->onNotTouch.empty()) set(n, "exec_line_not_touch", s->onNotTouch);
    // The caption is stored only for a state with a label: its text, its font file and its size.
    if (s && s->label) {
        sTextbox& caption = s->label->getCurrentTextState();
        set(n, "btnText", caption.getString().toWideString());
        set(n, "btnTextFont", caption.font ? fileOf(caption.font->name) : std::wstring());
        n.append_attribute("btnTextFontSize") = caption.getCharacterSize();
    }
}

void saveTrackbar(NTrackbar& t, pugi::xml_node n) {
    set(n, "imageFileName", fileOf(t.states.current().getImageFileName()));
    // The track's width is the span of its range, its end minus its start.
    n.append_attribute("width") = t.trackRange.second - t.trackRange.first;
    set(n, "varName", t.trackVarName);
    n.append_attribute("varMin") = t.varRange.first;
    n.append_attribute("varMax") = t.varRange.second;
}

// The backlog's slider ball: its image, place and track length.
void saveBacklogScrollbar(Game& game, pugi::xml_node n) {
    // Reads the backlog through game.SysVars(), not a passed state; a missing state, backlog,
    // scrollbar, ball or texture leaves every scroll attribute out.
    const NovelState* vars = game.SysVars();
    const NBacklog* backlog = vars ? vars->entities.pBacklog.get() : nullptr;
    if (!backlog || !backlog->scrollbar) return;
    const sSprite* ball = backlog->scrollbar->getCurActiveEntity();
    if (!ball || !ball->getTexture()) return;
    set(n, "scroll_filename", fileOf(ball->getImageFileName()));
    n.append_attribute("scroll_x") = static_cast<int>(ball->getPosition().x);
    // The vertical place is the track's top, not the ball's current position.
    n.append_attribute("scroll_y") = static_cast<int>(backlog->trackTop());
    n.append_attribute("scroll_height") = static_cast<int>(backlog->trackLength());
}

// Returns false for any type it does not handle, which makes saveEntity log a warning.
bool saveByType(NEntity& e, pugi::xml_node n, const SlotDocumentParts& parts) {
    Game& game = e.game;
    switch (e.getNType()) {
    case NTYPE_CG:
    case NTYPE_BG:
        saveSprite(static_cast<NSprite&>(e), n);
        return true;
    case NTYPE_TEXTBOX:
        saveTextbox(static_cast<NTextbox&>(e), n);
        return true;
    case NTYPE_BACKLOG_TEXTBOX:
        saveTextbox(static_cast<NTextbox&>(e), n);
        saveBacklogScrollbar(game, n);
        return true;
    case NTYPE_BUTTON:
    case NTYPE_SYSBUTTON:
        saveButton(static_cast<NButton&>(e), n);
        return true;
    case NTYPE_TRACKBAR:
        saveTrackbar(static_cast<NTrackbar&>(e), n);
        return true;
    case NTYPE_BGM: {
        auto& m = static_cast<NMusic&>(e);
        set(n, "playFilename", m.currentFile());
        n.append_attribute("repeat") = m.getLoop();
        // The offset is stored in whole milliseconds, truncated (12.3456 s becomes 12345), and
        // only when the parts ask for it and the music is playing.
        if (parts.musicOffset && m.isPlaying())
            n.append_attribute("musicOffsetMs") = static_cast<int>(m.playingOffset() * 1000.0f);
        return true;
    }
    case NTYPE_SFX:
    case NTYPE_BGVOICE: {
        auto& s = static_cast<NSound&>(e);
        set(n, "playFilename", s.playFilename);
        // Only looping sounds carry the repeat attribute.
        if (s.isLooping()) n.append_attribute("repeat") = true;
        if (e.getNType() == NTYPE_BGVOICE) {
            auto& v = static_cast<NBGVoice&>(e);
            set(n, "volume-var", v.getVolumeVar());
            set(n, "taboo-voice-prefix", v.getTabooVoicePrefix());
        }
        return true;
    }
    default:
        return false;
    }
}

void saveEntity(NEntity& e, pugi::xml_node layer, const SlotDocumentParts& parts) {
    pugi::xml_node n = layer.append_child("entity");
    // An entity whose name begins with '~' keeps only the entity element appended just above, with
    // no attributes.
    if (!e.getName().empty() && e.getName()[0] == L'~') return;
    n.append_attribute("nType") = static_cast<int>(e.getNType());
    set(n, "name", e.getName());
    n.append_attribute("incamera") = e.isInCamera();
    const ShaderEffect* shader = e.currentShaderEffect();
    set(n, "shader-frag", shader ? shader->name : std::wstring());
    saveTransform(e, n, true);
    if (!saveByType(e, n, parts))
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"\nWARNING: SKIPPED ENTITIY THAT NEEDS SAVING. name:%s \n",
                                    e.getName().c_str());
}

std::wstring saveDate() {
    // The time comes from replay::wallClockNow, is converted to local time with POSIX localtime_r,
    // and is written as two-digit year, month and day, then hours:minutes:seconds.
    const std::time_t now = replay::wallClockNow();
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%y-%m-%d-%H:%M:%S", &local);
    return NHelper::s2ws(buffer);
}

void saveInfo(const NovelState& vars, pugi::xml_node root) {
    pugi::xml_node info = root.append_child("Info");
    set(info, "saveDate", saveDate());
    // Info gets saveCurText only when a current textbox exists.
    if (const EntityPtr box = currentTextbox(vars)) {
        std::wstring text = static_cast<NTextbox&>(*box).getCurrentTextState().getString().toWideString();
        // Line breaks become spaces, so the saved text reads as one line.
        for (wchar_t& c : text)
            if (c == L'\n') c = L' ';
        // What the box shows: a line written as a variable ("{{speech}}", the starter's say) shows its value.
        set(info, "saveCurText", variables::ExpandVariables(box->game, text));
    }
}

void saveParsers(Game& game, const NovelState& vars, pugi::xml_node root, bool anchors, bool logged) {
    pugi::xml_node parsers = root.append_child("Parsers");
    // resumeCalled is written true even when there is no parser stack and the Parsers element
    // stays empty.
    parsers.append_attribute("resumeCalled") = true;
    const qle::NParser* stack = game.PeekParserStack();
    if (!stack) return;
    for (const auto& p : stack->m_parserDeque) {
        // The message box script's parser is left out, as saveEntities leaves out that script's
        // entities.
        if (p->scriptName == vars.msgboxScript) continue;
        pugi::xml_node n = parsers.append_child("parser");
        set(n, "scriptname", p->scriptName);
        n.append_attribute("readlineno") = p->readlineno;
        n.append_attribute("script_type") = p->parserType;
        n.append_attribute("parser_state") = p->getState();
        n.append_attribute("parsing_scenario") = p->textBlock();
        std::wstring text;
        // Anchors need the script's text, read from the Scripts folder; when it cannot be read,
        // the parser is saved without bookmark, bookmarkOffset and lineHash. The bookmark word
        // here is the fixed "bookmark".
        if (anchors && NStream::ReadTxtFile(NHelper::ws2s(L"Scripts/" + p->scriptName), text)) {
            const LineAnchor a = anchorOf(splitScriptLines(text), p->readlineno, L"bookmark");
            set(n, "bookmark", a.bookmark);
            n.append_attribute("bookmarkOffset") = a.offset;
            n.append_attribute("lineHash") = a.hash;
        }
        // Each parser's script variables follow as scriptVar children, name and value.
        for (const auto& [name, value] : p->m_script_vars) {
            pugi::xml_node v = n.append_child("scriptVar");
            set(v, "name", name);
            set(v, "value", value);
        }
        if (logged)
            NHelper::OutputDebugStringN(
                Severity::info,
                L"(Services::saveSaveData) PUSHED PARSER. scriptname:%s, readlineno:%i, parser_state:%i \n",
                p->scriptName.c_str(), p->readlineno, static_cast<int>(p->getState()));
    }
}

void saveEntities(const NovelState& vars, pugi::xml_node root, const SlotDocumentParts& parts) {
    pugi::xml_node entities = root.append_child("Entities");
    for (const auto& [number, list] : vars.entities.layers()) {
        // A layer holding nothing that is saved (emptied, or only the message box's) gets no element.
        pugi::xml_node layer;
        for (const EntityPtr& e : list) {
            // Entities created by the message box script are logged and skipped.
            if (e->creatorParserType == MSGBOX_SCRIPT) {
                NHelper::OutputDebugStringN(Severity::info, L"SKIPPING ENTITIY SAVE. name:%s \n",
                                            e->getName().c_str());
                continue;
            }
            if (!layer) {
                layer = entities.append_child("layer");
                layer.append_attribute("number") = number;
            }
            saveEntity(*e, layer, parts);
        }
    }
}

// The newest lines of the backlog and their voices, so that a loaded game can be read back.
void saveBacklogLines(const NovelState& vars, pugi::xml_node backlog) {
    const NBacklog* b = vars.entities.pBacklog.get();
    if (!b) return;
    const std::vector<std::wstring>& lines = b->lines();
    // Keeps at most kSlotBacklogLines of the newest lines: with 50 lines over the limit, first is
    // 50.
    const size_t first = lines.size() > kSlotBacklogLines ? lines.size() - kSlotBacklogLines : 0;
    for (size_t i = first; i < lines.size(); ++i)
        backlog.append_child("line").text().set(NHelper::ws2s(lines[i]).c_str());
    for (const auto& [line, file] : b->voices) {
        if (line < static_cast<int32_t>(first)) continue;
        pugi::xml_node voice = backlog.append_child("voice");
        voice.append_attribute("line") = line - static_cast<int32_t>(first);
        set(voice, "file", file);
    }
}

void saveSystem(const NovelState& vars, pugi::xml_node root, bool backlogLines) {
    pugi::xml_node sys = root.append_child("SysEntities");
    // The Backlog element is always written with its textarea name, whether or not its lines are
    // kept.
    pugi::xml_node backlog = sys.append_child("Backlog");
    backlog.append_attribute("useTextbox") = NHelper::ws2s(vars.backlogTextareaName.current()).c_str();
    if (backlogLines) saveBacklogLines(vars, backlog);
    // The camera is saved with colour off and only when it has a Transformable; a mouse cursor is
    // saved only when an image is set.
    if (vars.entities.pCamera && getTransformable(vars.entities.pCamera.get()))
        saveTransform(*vars.entities.pCamera, sys.append_child("Camera"), false);
    if (!vars.mouseCursorImage.current().empty())
        set(sys.append_child("MouseCursor"), "imageFileName", vars.mouseCursorImage.current());
    pugi::xml_node related = root.append_child("SysVars").append_child("EntityRelated");
    set(related, "curUseTextareaName", vars.curUseTextareaName.current());
    related.append_attribute("textAutoWait") = vars.textAutoWait.current();
    pugi::xml_node anims = root.append_child("Animations");
    // The line key is not written; each non-empty definition stores its first token as the name
    // and the rest joined as tokens.
    for (const auto& [line, list] : vars.animations)
        for (const auto& def : list) {
            if (def.empty()) continue;
            pugi::xml_node a = anims.append_child("animRes");
            set(a, "name", def[0]);
            set(a, "tokens", NHelper::joinTokens(std::vector<std::wstring>(def.begin() + 1, def.end())));
        }
}

void saveTriggers(const NovelState& vars, pugi::xml_node root) {
    pugi::xml_node triggers = root.append_child("InputTriggers");
    // Key triggers are written first, then mouse triggers; both table elements appear even when
    // empty.
    for (const bool mouse : {false, true}) {
        pugi::xml_node table = triggers.append_child(mouse ? "MouseTriggers" : "KeyTriggers");
        for (const auto& [code, t] : mouse ? vars.mouseTriggers : vars.keyTriggers) {
            pugi::xml_node n = table.append_child(mouse ? "MouseTrigger" : "KeyTrigger");
            n.append_attribute("key") = code;
            n.append_attribute("triggerLine") = t.line;
            set(n, "trigger_function", t.command);
        }
    }
}

} // namespace

std::string buildSlotDocument(Game& game, const NovelState& vars, const SlotDocumentParts& parts) {
    // Top-level elements come in this order: Info, Parsers, Entities, SysEntities, SysVars,
    // Animations, InputTriggers, then whatever saveCharacters adds, then Variables.
    pugi::xml_document doc;
    saveInfo(vars, doc);
    saveParsers(game, vars, doc, parts.lineAnchors, parts.logParsers);
    saveEntities(vars, doc, parts);
    saveSystem(vars, doc, parts.backlogLines);
    saveTriggers(vars, doc);
    saveCharacters(vars.characters, doc);
    pugi::xml_node variables = doc.append_child("Variables");
    for (const auto& [name, value] : vars.variables) {
        pugi::xml_node v = variables.append_child("var");
        set(v, "var_name", name);
        set(v, "var_val", value);
    }
    std::ostringstream out;
    // Saved with tab indentation as UTF-8 and returned as a narrow string.
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace qle::play
