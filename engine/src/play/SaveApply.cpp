// Rebuilding the game from a checked save slot: parsers, system values, animations, triggers, variables,
// entities (re-created through the same typed routines their commands use, with the saved values), camera.
#include <algorithm>

#include <SFML/Graphics/Transformable.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CmdHandlersImage.h"
#include "commands/CommandSignature.h"
#include "commands/TextCommands.h"
#include "entities/AudioOps.h"
#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/Camera.h"
#include "entities/EntityOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "entities/Textbox.h"
#include "play/Play.h"
#include "play/SlotData.h"
#include "play/SlotText.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Reads of a called script that may still be waiting after a load; a jump loop must not hold the load.
constexpr int kFinishSteps = 200;

std::wstring attr(const SavedEntity& e, const char* name) {
    const auto found = e.attrs.find(name);
    return found == e.attrs.end() ? std::wstring() : found->second;
}

int32_t intAttr(const SavedEntity& e, const char* name) {
    int32_t v = 0;
    NHelper::toInt(attr(e, name), v);
    return v;
}

// The line to resume at: the saved one, or where its text went when the script was edited.
int32_t resumeLine(const SavedParser& p) {
    if (!p.hasAnchor || p.line < 1) return p.line;
    const std::vector<std::wstring> lines = splitScriptLines(p.text);
    const LineAnchor anchor{p.bookmark, p.bookmarkOffset, p.lineHash};
    const int32_t found = relocateLine(lines, p.line, anchor, L"bookmark");
    if (found == p.line) return found;
    if (found < 0) {
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING: (Services::loadSaveData) the saved line %i of %s was not found in "
            L"the edited script; resuming at line %i \n",
            p.line, p.script.c_str(), p.line);
        return p.line;
    }
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"WARNING: (Services::loadSaveData) %s was edited: the saved line %i now stands "
        L"at line %i; resuming there \n",
        p.script.c_str(), p.line, found);
    return found;
}

void loadParsers(Game& game, const SlotData& slot) {
    if (!slot.hasParsers) return;
    game.SetParserStack(std::make_unique<qle::NParser>(game));
    qle::NParser* stack = game.NParser();
    for (const SavedParser& p : slot.parsers) {
        auto parser = std::make_shared<Parser>(game, p.script, p.text, p.type);
        if (!stack->push(parser)) break;
        parser->ResetToLine(resumeLine(p) + 1);
        parser->setState(p.state);
        parser->setTextBlock(p.textBlock);
        parser->m_script_vars = p.scriptVars;
    }
}

void loadSystemValues(NovelState& vars, const SlotData& slot) {
    vars.curUseTextareaName.clear();
    vars.curUseTextareaName.set(slot.curTextbox, false);
    vars.textAutoWait.clear();
    vars.textAutoWait.set(slot.textAutoWait, false);
    vars.animations.clear();
    for (const auto& [name, tokens] : slot.animations) {
        std::vector<std::wstring> def{name};
        def.insert(def.end(), tokens.begin(), tokens.end());
        vars.animations[0].push_back(std::move(def));
    }
    vars.keyTriggers.clear();
    vars.mouseTriggers.clear();
    for (const SavedTrigger& t : slot.triggers)
        (t.mouse ? vars.mouseTriggers : vars.keyTriggers)[t.key] = Trigger{t.line, t.command};
    vars.timers.clear(); // timers are not part of a slot: the old game's must not fire into the loaded one
    for (const auto& [name, value] : slot.variables)
        if (!name.empty() && name[0] != L'*') vars.variables[name] = value; // global values stay current
    if (slot.hasCharacters) vars.characters = slot.characters;
}

// A slot is data from outside: a box whose numbers do not read as numbers is not made (the number check
// says which).
void createTextbox(Game& game, const SavedEntity& e) {
    CmdHandlers::TextareaRecord box;
    box.name = e.name;
    box.x = static_cast<int32_t>(e.transform.x);
    box.y = static_cast<int32_t>(e.transform.y);
    box.layer = e.layer;
    box.font = attr(e, "fontName");
    if (!CmdHandlers::tokenToInt(attr(e, "width"), box.width) ||
        !CmdHandlers::tokenToInt(attr(e, "height"), box.height) ||
        !CmdHandlers::tokenToInt(attr(e, "fontSize"), box.size) ||
        !CmdHandlers::tokenToInt(attr(e, "textSpeed"), box.speed))
        return;
    box.bold = (intAttr(e, "textStyle") & 1) != 0;
    box.shadow = intAttr(e, "textShadow");
    box.vertical = attr(e, "textVertical") == L"true";
    box.text = attr(e, "text");
    box.inCamera = e.inCamera;
    CmdHandlers::InitTextarea(game, box);
}

void createButton(Game& game, const SavedEntity& e) {
    ButtonRecord b;
    b.name = e.name;
    b.images = {attr(e, "untouched_img"), attr(e, "touched_img"), attr(e, "clicked_img")};
    b.x = static_cast<int32_t>(e.transform.x);
    b.y = static_cast<int32_t>(e.transform.y);
    b.layer = e.layer;
    b.inCamera = e.inCamera;
    b.isSysButton = e.type == NTYPE_SYSBUTTON;
    b.srcScriptName = attr(e, "srcScriptName");
    switch (intAttr(e, "triggerType")) {
    case 1:
        b.action = L"saveslot";
        b.operands = {attr(e, "slotNumber")};
        break;
    case 2:
        b.action = L"loadslot";
        b.operands = {attr(e, "slotNumber")};
        break;
    case 4:
        b.action = L"savedelete";
        b.operands = {attr(e, "slotNumber")};
        break;
    default: {
        const std::vector<std::wstring> line = NHelper::tokenize(attr(e, "exec_line"));
        if (!line.empty()) {
            b.action = line[0];
            b.operands.assign(line.begin() + 1, line.end());
        }
    }
    }
    qle::createButton(game, b);
}

// A button's caption (placed on the button where it now stands) and its sounds.
void applyButtonExtras(const EntityPtr& e, const SavedEntity& saved) {
    Game& game = e->game;
    if (e->getNType() != NTYPE_BUTTON && e->getNType() != NTYPE_SYSBUTTON) return;
    if (!attr(saved, "btnText").empty())
        CmdHandlers::ExecuteBtnText(game, CmdHandlers::lineOf(game, L"btnText",
                                                              {{L"button", saved.name},
                                                               {L"font", attr(saved, "btnTextFont")},
                                                               {L"size", attr(saved, "btnTextFontSize")},
                                                               {L"text", L"\"" + attr(saved, "btnText")}}));
    static_cast<NButton&>(*e).loadSounds(attr(saved, "touched_sfx"), attr(saved, "clicked_sfx"));
    if (sButton* look = static_cast<NButton&>(*e).currentState()) {
        look->onTouch = attr(saved, "exec_line_touch");
        look->onNotTouch = attr(saved, "exec_line_not_touch");
    }
}

// The backlog's text box comes back hidden and attached to the backlog, with its slider ball.
void createBacklogBox(Game& game, const SavedEntity& e) {
    createTextbox(game, e);
    const TextboxPtr box = CmdHandlers::getTextboxWithName(game, e.name);
    NBacklog* backlog = backlogEntity(game);
    if (!box || !backlog) return;
    box->setVisible(false);
    box->setNType(NTYPE_BACKLOG_TEXTBOX);
    backlog->setTextbox(box);
    game.SysVars()->backlogTextareaName.set(e.name, false);
    const std::wstring ball = attr(e, "scroll_filename");
    if (!ball.empty())
        createBacklogScrollBall(game, ball, intAttr(e, "scroll_x"), intAttr(e, "scroll_y"),
                                intAttr(e, "scroll_height"));
}

// Music kept with its position (a page kept for rolling back) goes on from there.
void resumeMusic(Game& game, const SavedEntity& e) {
    const int32_t ms = intAttr(e, "musicOffsetMs");
    const EntityPtr music = ms > 0 ? getEntityWithName(game, e.name, false) : nullptr;
    if (music && music->getNType() == NTYPE_BGM)
        static_cast<NMusic&>(*music).startAt(static_cast<float>(ms) / 1000.f);
}

void createEntity(Game& game, const SavedEntity& e) {
    const std::wstring noCamera = e.inCamera ? std::wstring() : L"noCamera";
    switch (e.type) {
    case NTYPE_CG:
    case NTYPE_BG:
        CmdHandlers::HandleCG_InsRm(game, static_cast<NType>(e.type), e.name, attr(e, "imageFileName"),
                                    e.transform.x, e.transform.y, e.layer, noCamera);
        return;
    case NTYPE_TEXTBOX:
        createTextbox(game, e);
        return;
    case NTYPE_BACKLOG_TEXTBOX:
        createBacklogBox(game, e);
        return;
    case NTYPE_BUTTON:
    case NTYPE_SYSBUTTON:
        createButton(game, e);
        return;
    case NTYPE_TRACKBAR: {
        TrackbarRecord t{e.name,
                         static_cast<int32_t>(e.transform.x),
                         static_cast<int32_t>(e.transform.y),
                         e.layer,
                         intAttr(e, "width"),
                         attr(e, "varName"),
                         true,
                         intAttr(e, "varMin"),
                         intAttr(e, "varMax"),
                         attr(e, "imageFileName")};
        createTrackbar(game, t);
        return;
    }
    case NTYPE_BGM:
        playMusic(game, attr(e, "playFilename"), attr(e, "repeat") == L"true");
        resumeMusic(game, e);
        return;
    case NTYPE_SFX:
        playSoundEffect(game, e.name, attr(e, "playFilename"), attr(e, "repeat") == L"true");
        return;
    case NTYPE_BGVOICE:
        playBgVoice(game, e.name, attr(e, "playFilename"), attr(e, "volume-var"),
                    attr(e, "taboo-voice-prefix"));
        return;
    default:
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: (Services::loadSaveData) ntype:%i not loaded \n", e.type);
    }
}

void loadTweens(const EntityPtr& e, const std::vector<SavedTween>& tweens) {
    Game& game = e->game;
    const auto parser = game.PeekParserStack() ? game.CurParser() : nullptr;
    if (!parser) return;
    for (const SavedTween& t : tweens) {
        parser->RunTriggeredLine(t.cmd);
        auto& map = e->tweens.map();
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            if (it->second.tweenType == t.type) {
                it->second.setInitVals(t.initVals, true);
                break;
            }
    }
}

// A save or load slot button showing its slot's screenshot has the scale that fits the picture into the
// button; the button's slot display sets it again once the button is back.
bool showsSlotPicture(const SavedEntity& e) {
    if (e.type != NTYPE_BUTTON && e.type != NTYPE_SYSBUTTON) return false;
    const int32_t action = intAttr(e, "triggerType");
    return action == TRIGGER_SAVESLOT || action == TRIGGER_LOADSLOT;
}

void applyTransform(const EntityPtr& e, const SavedTransform& t, bool keepScale = false) {
    sf::Transformable* tr = getTransformable(e);
    if (!tr || !t.present) return;
    if (t.centerOrigin) centerEntityOrigin(e);
    tr->setPosition(t.x, t.y);
    tr->setRotation(t.rotation);
    if (!keepScale) tr->setScale(t.scaleX, t.scaleY);
}

// The look of a text box (the backlog's too) beyond what creating it sets: shadow colour, line size,
// alignment, wrapping, letter limit, frame image and wait icon, on its current text state. Slots written
// before wrapping and the letter limit were kept leave them as a new box has them.
void applyTextboxLook(const EntityPtr& e, const SavedEntity& saved) {
    Game& game = e->game;
    if (e->getNType() != NTYPE_TEXTBOX && e->getNType() != NTYPE_BACKLOG_TEXTBOX) return;
    sTextbox& s = static_cast<NTextbox&>(*e).getCurrentTextState();
    const auto byte = [&](const char* name) { return static_cast<sf::Uint8>(intAttr(saved, name)); };
    s.setShadow(intAttr(saved, "textShadow"),
                sf::Color(byte("textShadow:r"), byte("textShadow:g"), byte("textShadow:b"), 255));
    s.textLineSize = intAttr(saved, "textLineSize");
    s.textAlignment = static_cast<decltype(s.textAlignment)>(intAttr(saved, "textAlignment"));
    s.wordWrap = attr(saved, "textWordWrap") == L"true";
    if (!attr(saved, "maxChars").empty()) s.maxChars = std::max(-1, intAttr(saved, "maxChars"));
    if (!attr(saved, "skinFilename").empty())
        s.loadSkin(game, attr(saved, "skinFilename"), intAttr(saved, "skin_xPos"),
                   intAttr(saved, "skin_yPos"));
    if (!attr(saved, "waitIconFilename").empty()) s.loadWaitIcon(game, attr(saved, "waitIconFilename"));
}

// A mirrored picture is mirrored again, as the inverse command does it.
void applyInverse(Game& game, const SavedEntity& saved) {
    if (saved.type != NTYPE_CG && saved.type != NTYPE_BG) return;
    if (attr(saved, "invertedVer") == L"true")
        CmdHandlers::ExecuteInverse(
            game, CmdHandlers::lineOf(game, L"inverse", {{L"name", saved.name}, {L"direction", L"up.down"}}));
    if (attr(saved, "invertedHor") == L"true")
        CmdHandlers::ExecuteInverse(
            game,
            CmdHandlers::lineOf(game, L"inverse", {{L"name", saved.name}, {L"direction", L"left.right"}}));
}

void loadEntities(Game& game, const SlotData& slot) {
    for (const SavedEntity& saved : slot.entities) {
        if (saved.placeholder) continue;
        createEntity(game, saved);
        const EntityPtr e = getEntityWithName(game, saved.name, false);
        if (!e) continue;
        applyTransform(e, saved.transform, showsSlotPicture(saved));
        e->setInCamera(saved.inCamera);
        if (saved.transform.present) e->setColour(saved.transform.colour);
        if (!saved.shader.empty())
            CmdHandlers::ExecuteShaderEffect(
                game,
                CmdHandlers::lineOf(game, L"shaderEffect",
                                    {{L"targets", saved.name}, {L"shader", saved.shader}}),
                false);
        loadTweens(e, saved.transform.tweens);
        applyInverse(game, saved);
        applyTextboxLook(e, saved);
        applyButtonExtras(e, saved);
    }
}

void loadCamera(Game& game, NovelState& vars, const SlotData& slot) {
    CmdHandlers::ExecuteCameraReset(game, CmdHandlers::lineOf(game, L"cameraReset", {}));
    if (!slot.hasCamera || !vars.entities.pCamera) return;
    applyTransform(vars.entities.pCamera, slot.camera);
    loadTweens(vars.entities.pCamera, slot.camera.tweens);
}

} // namespace

namespace {
// the frame thread's: slots are loaded there only
struct ApplyingPart {
    bool value = false;
};
bool& applyingOf(Game& game) {
    return game.part<ApplyingPart>().value;
}

struct ApplyingSlot {
    explicit ApplyingSlot(Game& applied) : game(applied) { applyingOf(game) = true; }
    ~ApplyingSlot() { applyingOf(game) = false; }
    Game& game;
    ApplyingSlot(const ApplyingSlot&) = delete;
    ApplyingSlot& operator=(const ApplyingSlot&) = delete;
};

// Called scripts of the slot run on to their line below; one that loads a slot there would start the
// load again from inside itself (each load resuming the same script) until the stack overflowed. A slot
// that keeps called scripts' variables keeps the parsers up to the highest one waiting on a page (a helper's
// dialogue line): only those above it (a menu's script waiting for buttons that are not saved) run on, and
// the load comes back to that page as the player saved it.
size_t parsersKept(const SlotData& slot) {
    if (!slot.resumesCalledScripts) return 1;
    for (size_t i = slot.parsers.size(); i > 1; --i)
        if (slot.parsers[i - 1].state == PARSE_FIN) return i;
    return 1;
}

void finishCalledParsers(Game& game, size_t keep) {
    qle::NParser* stack = game.NParser();
    for (int i = 0; stack && stack->size() > keep && i < kFinishSteps; ++i) {
        stack->back()->setState(PARSE_CONT);
        stack->stepFrame();
    }
    if (stack && stack->size() > keep) stack->finishCalledParsers(keep);
}
} // namespace

bool applyingSlot(Game& game) {
    return applyingOf(game);
}

void applySlot(Game& game, SlotData& slot, const SlotApply& how) {
    const ApplyingSlot applying(game);
    NovelState& vars = *game.SysVars();
    if (const auto main = game.PeekParserStack() ? game.MainParser() : nullptr)
        main->SaveCurReadlineTracker();
    RemoveEntities(game, !how.keepResources);
    vars.entities.pBacklog = std::make_shared<NBacklog>(game);
    loadParsers(game, slot);
    loadSystemValues(vars, slot);
    loadEntities(game, slot);
    if (NBacklog* backlog = backlogEntity(game)) backlog->restore(slot.backlogLines, slot.backlogVoices);
    loadCamera(game, vars, slot);
    if (slot.hasCursor)
        CmdHandlers::ExecuteMouseCursor(
            game, CmdHandlers::lineOf(game, L"mouseCursor", {{L"image", slot.cursorImage}}));
    else
        vars.mouseCursorImage.clear(); // the slot had the system cursor
    if (const auto main = game.MainParser()) main->LoadCurReadlineTracker();
    NHelper::OutputDebugStringN(Severity::info, L"LOAD COMPLETE \n\n");
    if (how.finishCalledScripts) finishCalledParsers(game, parsersKept(slot));
    vars.messageBox.close();
    if (!how.settleFrames) return;
    UpdateEngine(game, true, false);
    UpdateEngine(game, true, false);
}

} // namespace qle::play
