// Creating buttons and sliders from the records the commands (and the backlog) fill in.
#include <algorithm>
#include <cwctype>

#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/EntityOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Trackbar.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

// The list is built once, on the first call, and shared by every later call.
const std::vector<std::wstring>& buttonActionWords() {
    static const std::vector<std::wstring> words = {
        L"saveslot", L"loadslot",    L"savedelete",         L"screen", L"msgvar",
        L"textSkip", L"voiceReplay", L"backlogVoiceReplay", L"open",   L"backlog"};
    return words;
}

namespace {

bool plainNumber(const std::wstring& token, int32_t& out) {
    return NHelper::isNumber({token}, true) && NHelper::toInt(token, out);
}

int32_t currentLine(Game& game) {
    std::wstring script;
    int32_t line = 0;
    return game.Lines().position(script, line) ? line : 0;
}

// The action word and its operand; false when a required operand is missing or not a number.
bool parseAction(Game& game, NButton& b, const ButtonRecord& r) {
    const std::wstring& word = r.action;
    const std::wstring* operand = r.operands.empty() ? nullptr : &r.operands[0];
    int32_t n = 0;
    // The type and field change only when the operand is a number, so a failed parse leaves the
    // triggerType the button had before, which on a reused button is its previous one.
    auto numberAction = [&](uint8_t type, int32_t& field) {
        if (!operand || !plainNumber(*operand, n)) return false;
        b.triggerType = type;
        field = n;
        return true;
    };
    // An empty word, or the game's own none word when one is set, makes a button with no action.
    if (word.empty() || (!r.noneWord.empty() && word == r.noneWord)) {
        b.triggerType = TRIGGER_NONE;
        return true;
    }
    if (word == L"saveslot") return numberAction(TRIGGER_SAVESLOT, b.slotNumber);
    if (word == L"loadslot") return numberAction(TRIGGER_LOADSLOT, b.slotNumber);
    if (word == L"savedelete") return numberAction(TRIGGER_SAVEDELETE, b.slotNumber);
    if (word == L"screen") {
        int32_t mode = 0;
        if (!numberAction(TRIGGER_SCREEN, mode)) return false;
        b.windowModeValue = static_cast<uint8_t>(mode);
        return true;
    }
    if (word == L"textSkip") return numberAction(TRIGGER_TEXTSKIP, b.textSkipValue);
    if (word == L"backlogVoiceReplay") return numberAction(TRIGGER_BACKLOGVOICEREPLAY, b.backlogLine);
    if (word == L"msgvar" || word == L"open") {
        if (!operand) return false;
        b.triggerType = word == L"open" ? TRIGGER_OPEN : TRIGGER_MSGVAR;
        if (word == L"open")
            b.openTarget = *operand;
        else
            b.msgvarYes = *operand == L"yes";
        return true;
    }
    if (word == L"voiceReplay") {
        b.triggerType = TRIGGER_VOICEREPLAY;
        return true;
    }
    // The command line is the word followed by all its operands, joined with spaces.
    std::vector<std::wstring> line{word};
    line.insert(line.end(), r.operands.begin(), r.operands.end());
    if (word == L"backlog") {
        b.triggerType = TRIGGER_BACKLOG;
        // Kept as the click's line too, so that a save slot brings the action back.
        if (sButton* s = b.currentState()) s->onClick = word;
        return true;
    }
    // Any other word is a script command (jump, script, dialog, var ...): the click runs the line.
    NHelper::OutputDebugStringN(Severity::info, L"[Button] %s: a click runs the line '%s' (curline:%i) \n",
                                b.getName().c_str(), NHelper::joinTokens(line).c_str(), currentLine(game));
    b.triggerType = TRIGGER_EXEC;
    if (sButton* s = b.currentState()) s->onClick = NHelper::joinTokens(line);
    // The text-progress word first takes the exec path, so onClick holds its line. numberAction
    // then switches the type; if the operand is not a number, the result is false and the type
    // stays TRIGGER_EXEC.
    if (!r.textProgressWord.empty() && word == r.textProgressWord)
        return numberAction(TRIGGER_TEXTPROGRESS, b.textProgressValue);
    return true;
}

// The three looks: named images first, then the basic resources, then the first named image.
bool chooseImages(const ButtonRecord& r, std::array<std::wstring, 3>& out,
                  const std::vector<std::wstring>& basic) {
    // One image "a.png" with basic looks {"n", "none", "c"} gives {"a.png", "a.png", "c"}, because
    // a "none" fallback becomes the first named image. Four or more images fail, and the log shows
    // the count plus 2.
    const std::vector<std::wstring>& img = r.images;
    auto orFirst = [&](const std::wstring& fallback) { return fallback == L"none" ? img[0] : fallback; };
    switch (img.size()) {
    case 0:
        out = {basic[0], basic[1], basic[2]};
        return true;
    case 1:
        out = {img[0], orFirst(basic[1]), orFirst(basic[2])};
        return true;
    case 2:
        out = {img[0], img[1], orFirst(basic[2])};
        return true;
    case 3:
        out = {img[0], img[1], img[2]};
        return true;
    default:
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR. (ExecuteButton) xPosIdx:%i invalid \n",
                                    static_cast<int>(img.size()) + 2);
        return false;
    }
}

// The result always has five entries: all "none" when nothing is recorded. A shorter list is
// padded with empty names and a longer one is cut to five; entries 3 and 4 are the touched and
// clicked sounds.
std::vector<std::wstring> basicResources(NovelState& vars) {
    vars.buttonBasicResources.trim();
    std::vector<std::wstring> basic = vars.buttonBasicResources.empty()
                                          ? std::vector<std::wstring>(5, L"none")
                                          : vars.buttonBasicResources.current();
    basic.resize(5);
    return basic;
}

// Re-using a button: a fresh state at the main line, opaque, without tweens, visible.
void reuseButton(NButton& b) {
    Game& game = b.game;
    // The colour is read before the new state is pushed, so the button keeps its RGB and only its
    // alpha becomes 255.
    const sf::Color old = b.getColour();
    b.pushNewState(mainLine(game));
    b.setColour(sf::Color(old.r, old.g, old.b, 255));
    b.tweens.clear();
    if (sSprite* s = b.currentState()) setOriginKeepPlace(*s, sf::Vector2f(0, 0));
    b.setHidden(false);
}

} // namespace

// A name held by another button reuses that button; a name held by any other kind of entity fails.
// After that point, each failure pushes a state at the main line before returning false.
bool createButton(Game& game, const ButtonRecord& r) {
    NovelState* vars = game.SysVars();
    if (!vars) return false;
    const NType type = r.isSysButton ? NTYPE_SYSBUTTON : NTYPE_BUTTON;
    const EntityPtr existing = getEntityWithName(game, r.name, true);
    std::shared_ptr<NButton> b;
    if (existing) {
        if (existing->getNType() != NTYPE_BUTTON && existing->getNType() != NTYPE_SYSBUTTON) {
            NHelper::OutputDebugStringN(
                Severity::error,
                L"\nERROR. (ExecuteButton) entity:'%s' is already assigned to an entity not a (sys)button \n",
                r.name.c_str());
            return false;
        }
        b = std::static_pointer_cast<NButton>(existing);
        reuseButton(*b);
    } else {
        b = std::make_shared<NButton>(game, type, r.name, r.layer, r.isSysButton);
    }
    if (r.ignoreTrans) b->ignoreTrans = true;
    if (!r.inCamera) b->setInCamera(false);
    // For a reused button this checks the trigger type it had before parseAction runs; a new
    // button is still TRIGGER_NONE here.
    if (!r.srcScriptName.empty() && b->triggerType != TRIGGER_BACKLOGVOICEREPLAY)
        b->srcScriptName = r.srcScriptName;
    std::array<std::wstring, 3> images;
    if (!parseAction(game, *b, r) || !b->currentState()) {
        b->pushNewState(mainLine(game));
        return false;
    }
    sButton* s = b->currentState();
    s->setPosition(static_cast<float>(r.x), static_cast<float>(r.y));
    const std::vector<std::wstring> basic = basicResources(*vars);
    if (!chooseImages(r, images, basic)) {
        b->pushNewState(mainLine(game));
        return false;
    }
    if (!b->loadImages(images[0], images[1], images[2])) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. (ExecuteButton) loadImages FAILED. \n");
        b->pushNewState(mainLine(game));
        return false;
    }
    // Sounds always come from the basic resources, never from the record.
    b->loadSounds(basic[3], basic[4]);
    centerEntityOrigin(b.get());
    // Only a new button is registered; a reused one is already among the entities.
    if (!existing) InsNovelEntity(game, b, r.layer, r.name, true);
    return true;
}

bool createTrackbar(Game& game, const TrackbarRecord& r) {
    NovelState* vars = game.SysVars();
    if (!vars) return false;
    auto t = std::make_shared<NTrackbar>(game, NTYPE_TRACKBAR, r.name, r.layer);
    // pushNewState may return null, so the newest stored state is used instead.
    sSprite* s = t->pushNewState(mainLine(game));
    if (!s) s = t->states.latest();
    if (!s || !s->loadTexture(game, r.image)) return false;
    s->setPosition(static_cast<float>(r.x), static_cast<float>(r.y));
    // The track runs along x from x to x + length; x 100 with length 200 gives {100, 300}. The
    // variable range is set only when the record has one.
    t->trackRange = {r.x, r.x + r.length};
    t->trackVarName = r.variable;
    if (r.hasRange) t->varRange = {r.varMin, r.varMax};
    // Only a registered slider takes input: one whose name was taken would be invisible yet clickable.
    return InsNovelEntity(game, t, r.layer, r.name, true);
}

// The ball moves vertically over y to y + length. It joins the input list directly rather than
// through InsNovelEntity, and any previous ball is removed from that list first.
bool createBacklogScrollBall(Game& game, const std::wstring& image, int32_t x, int32_t y, int32_t length) {
    NovelState* vars = game.SysVars();
    NBacklog* backlog = backlogEntity(game);
    if (!vars || !backlog) return false;
    if (backlog->scrollbar) // the previous ball leaves the input list before a new one is made
        vars->entities.removeInput(backlog->scrollbar);
    backlog->scrollbar.reset();
    auto ball = std::make_shared<NTrackbar>(game, NTYPE_TRACKBAR, L"_*backlog_scrollbarBall", -1);
    sSprite* s = ball->pushNewState(mainLine(game));
    if (!s) s = ball->states.latest();
    if (!s || !s->loadTexture(game, image)) return false;
    s->setPosition(static_cast<float>(x), static_cast<float>(y));
    ball->horizontal = false;
    ball->trackRange = {y, y + length};
    ball->trackVarName = L"_*backlog_scrollbarBall";
    vars->entities.addInput(ball);
    backlog->setScrollbar(ball, static_cast<float>(y), static_cast<float>(length));
    return true;
}

} // namespace qle
