// The frame: accounting, events, entity updates, queued tasks, message-box answers, pacing, drawing and the
// parser step.
#include <algorithm>
#include <deque>
#include <exception>
#include <locale>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Window/Event.hpp>

#include "commands/CmdHandlers.h"
#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/EntityPasses.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "resources/NStream.h"
#include "script/NovelCommands.h"
#include "script/NParser.h"
#include "script/Parser.h"
#include "play/AutoRead.h"
#include "play/Input.h"
#include "play/Focus.h"
#include "play/MaskTransition.h"
#include "play/ReadingKeys.h"
#include "play/Replay.h"
#include "play/Rollback.h"
#include "play/Scissor.h"
#include "play/SelfVoicingKey.h"
#include "play/SkipRead.h"
#include "platform/WindowExposure.h"
#include "services/Redraw.h"
#include "services/Pointer.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

void updateEngineOnce(Game& game, bool render, bool handleInput);

// At most one processed frame per this many milliseconds of the current second (about 71 a second);
// vertical sync cannot be relied on, so the engine paces itself.
constexpr int64_t kFrameMs = 14;

// The longest wait between two updates while the scene is quiet until input.
constexpr int kQuietWaitMs = 250;

// The window's focus as its focus events last said. Asking the X server is a round trip, too dear for
// every update and every event: it is asked once for each new window (a window that is already focused
// when made gets no focus event).
struct FocusCache {
    bool known = false;
    bool focused = false;
};

// What a game's frame loop keeps from one update to the next.
struct FrameLoop {
    FrameStats stats;
    bool handlingEvents = false;
    bool quiet = false; // the last processed frame found nothing that could change before input
    // While quiet: the engine-clock time of the one change that time brings (a blink), or kNoTimedChange.
    int64_t quietUntil = NEntity::kNoTimedChange;
    FocusCache focus;
};

FrameLoop& loopOf(Game& game) {
    return game.part<FrameLoop>();
}

bool inputAccepted(Game& game) {
    // The application takes input only while its window has the focus; an editor always forwards it.
    if (!game.isApplication) return true;
    if (!loopOf(game).focus.known) {
        // A replay has no window focus to ask for: its recording says when the focus changed.
        loopOf(game).focus = {true, replay::replaying() || game.pRenderWindow->hasFocus()};
        sf::Event focus{};
        focus.type = loopOf(game).focus.focused ? sf::Event::GainedFocus : sf::Event::LostFocus;
        replay::noteEvent(focus);
    }
    return loopOf(game).focus.focused;
}

void logException(const std::exception& e, bool runtime) {
    const std::wstring what = NHelper::s2ws(e.what());
    if (runtime)
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: (HandleEvents) RUNTIME ERROR!!:%s \n",
                                    what.c_str());
    else
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: (HandleEvents) ERROR!!:%s \n", what.c_str());
}

// A LANG naming a locale that is not installed makes std::locale("") throw; closing must still work.
std::string userLocaleName() {
    try {
        return std::locale("").name();
    } catch (const std::exception&) {
        return "C";
    }
}

void onWindowClosed(Game& game, NovelState& state) {
    NHelper::OutputDebugStringN(Severity::info, L"\nSF::EVENT::CLOSED \n");
    const std::wstring locale = NHelper::s2ws(userLocaleName());
    NHelper::OutputDebugStringN(Severity::info, L"user locale:%s \n", locale.c_str());
    if (!game.isApplication) return; // an editor decides itself when to close
    if (state.messageBox.answeredYes(MessageBoxKind::endGame)) return;
    if (state.msgboxScript.empty()) {
        NHelper::OutputDebugStringN(Severity::warning, L"\nWARNING: MSG SCRIPT NOT SET: GAME END\n");
        state.gameOver = true;
        return;
    }
    std::wstring text;
    if (!NStream::ReadTxtFile("Scripts/" + NHelper::ws2s(state.msgboxScript), text)) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: MSG SCRIPT DOES NOT EXIST: GAME END\n");
        state.gameOver = true;
        return;
    }
    CmdHandlers::openMessageBox(game, MessageBoxKind::endGame);
}

// A close request and focus changes are handled here; every other event is input.
// Events that say where the pointer is keep its position for hover looks, clicks and the drawn cursor.
void notePointer(Game& game, const sf::Event& event) {
    switch (event.type) {
    case sf::Event::MouseMoved:
        pointer::set(game, {event.mouseMove.x, event.mouseMove.y});
        return;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        pointer::set(game, {event.mouseButton.x, event.mouseButton.y});
        return;
    case sf::Event::MouseWheelScrolled:
        pointer::set(game, {event.mouseWheelScroll.x, event.mouseWheelScroll.y});
        return;
    default:
        return;
    }
}

void dispatchEvent(Game& game, const sf::Event& event, NovelState& state) {
    redraw::markChanged(game); // input, a resize, a focus change, the mouse (cursor and hover looks)
    switch (event.type) {
    case sf::Event::Closed:
        onWindowClosed(game, state);
        return;
    case sf::Event::LostFocus:
        NHelper::OutputDebugStringN(Severity::info, L"SF::EVENT::LOSTFOCUS \n");
        loopOf(game).focus = {true, false};
        releaseHeldKeys(game);
        return;
    case sf::Event::GainedFocus:
        NHelper::OutputDebugStringN(Severity::info, L"SF::EVENT::GAINEDFOCUS \n");
        loopOf(game).focus = {true, true};
        return;
    case sf::Event::MouseMoved:
        return; // coalesced: only the frame's last move is handled, after the loop
    case sf::Event::Resized:
        NHelper::OutputDebugStringN(Severity::info, L"SF::EVENT::RESIZED new-width:%i new-height:%i \n",
                                    static_cast<int>(event.size.width), static_cast<int>(event.size.height));
        break;
    default:
        break;
    }
    if (!inputAccepted(game)) return;
    if (onReadingKey(game, event)) return;
    if (state.gameMode && !onSelfVoicingKey(game, event)) UpdateKeyboard(game, event);
    UpdateMouse(game, event);
    UpdateGamepad(game, event);
}

} // namespace

namespace {

void confirmSlotAction(Game& game, NovelState& state) {
    const MessageBoxKind kind = state.messageBox.kind;
    ButtonPtr button = getButtonWithName(game, state.messageBox.askingButton);
    if (!button || (kind != MessageBoxKind::saveOverwrite && kind != MessageBoxKind::saveDelete &&
                    kind != MessageBoxKind::loadConfirm)) {
        state.messageBox.close();
        return;
    }
    NHelper::OutputDebugStringN(Severity::info, kind == MessageBoxKind::saveOverwrite
                                                    ? L"\nOVERWRITE SAVE DATA\n"
                                                : kind == MessageBoxKind::saveDelete ? L"\nDELETE SAVE DATA\n"
                                                                                     : L"\nLOAD DATA\n");
    button->runConfirmedAction(kind == MessageBoxKind::saveDelete && button->triggerType == TRIGGER_SAVESLOT);
}

// The answer of the open message box, once the reader gave one. A "no" closes the box, so a later "yes"
// meant for another box cannot run this one's action.
void checkMessageBoxResult(Game& game, NovelState& state) {
    MessageBoxState& box = state.messageBox;
    if (state.saveLoadStatus != SaveLoadStatus::idle || !box.isOpen() || box.answer == MessageBoxAnswer::none)
        return;
    redraw::markChanged(game);
    if (box.answer == MessageBoxAnswer::no) {
        box.close();
        return;
    }
    if (box.kind == MessageBoxKind::endGame) {
        NHelper::OutputDebugStringN(Severity::info, L"\nGAME END\n");
        state.gameOver = true;
        return;
    }
    if (box.kind == MessageBoxKind::dialog) {
        const std::wstring command = box.command;
        box.close();
        if (!command.empty()) TriggerParseExec(game, command);
        return;
    }
    // Overwrite, delete and load confirmations answer the save-slot button that asked; it acts at once, so
    // the same answer cannot run it twice.
    confirmSlotAction(game, state);
}

// What the frame sees of the scene besides its entities. Any difference from the last drawn frame means
// the picture may differ: a parser that moved or changed state (the text box shows its last text while the
// script reads), a reading method, a save, a mask transition, the backlog, a new window or size.
struct SceneMarks {
    int parserState = -1;
    int32_t mainLine = -1;
    ReadMethod textReadMethod = ReadMethod::manual;
    SaveLoadStatus saveLoadStatus = SaveLoadStatus::idle;
    sf::Color clear;
    bool mask = false;
    bool backlog = false;
    const void* window = nullptr;
    const void* texture = nullptr;
    unsigned width = 0, height = 0;
    bool operator==(const SceneMarks& o) const {
        return parserState == o.parserState && mainLine == o.mainLine && textReadMethod == o.textReadMethod &&
               saveLoadStatus == o.saveLoadStatus && clear == o.clear && mask == o.mask &&
               backlog == o.backlog && window == o.window && texture == o.texture && width == o.width &&
               height == o.height;
    }
};
struct DrawnMarksPart {
    SceneMarks value{};
};
SceneMarks& drawnMarksOf(Game& game) {
    return game.part<DrawnMarksPart>().value;
}

SceneMarks sceneMarks(Game& game, const NovelState& state) {
    SceneMarks m;
    m.parserState = game.Lines().currentState();
    m.mainLine = game.Lines().mainLine();
    m.textReadMethod = state.textReadMethod;
    m.saveLoadStatus = state.saveLoadStatus;
    m.clear = state.clearColour.current();
    m.mask = !state.maskImage.empty();
    m.backlog = state.backlogShown.current();
    m.window = game.pRenderWindow.get();
    m.texture = game.pRenderTexture.get();
    if (game.pRenderWindow) {
        m.width = game.pRenderWindow->getSize().x;
        m.height = game.pRenderWindow->getSize().y;
    }
    return m;
}

// Whether this frame draws: always in the forced mode, in an editor and in edit mode (the editor changes
// the scene from outside the frame); otherwise only when something marked the scene changed since the last
// drawn frame. Anything not known to be still counts as changed.
bool frameNeedsDrawing(Game& game, const NovelState& state) {
    const SceneMarks marks = sceneMarks(game, state);
    if (!(marks == drawnMarksOf(game))) redraw::markChanged(game);
    if (state.entities.pBacklog && state.entities.pBacklog->changesByItself()) redraw::markChanged(game);
    if (!state.maskImage.empty()) redraw::markChanged(game); // a mask transition moves every frame
    if (game.pRenderWindow && platform::windowExposed(game.pRenderWindow->getSystemHandle()))
        redraw::markChanged(game);
    if (redraw::mode() == redraw::Mode::always || !game.isApplication || !state.gameMode)
        redraw::markChanged(game);
    return redraw::changePending(game);
}

// Whether nothing can change before the next input event: the picture is drawn, the script waits for a
// click, and nothing runs by time (timers, reading methods, a mask transition, a save, an entity that
// changes or may change by time, audio that may end and let the script go on).
bool quietUntilInput(Game& game, const NovelState& state, int64_t& timedChangeAt) {
    timedChangeAt = NEntity::kNoTimedChange;
    if (redraw::mode() == redraw::Mode::always || !game.isApplication || !state.gameMode ||
        redraw::changePending(game))
        return false;
    // The parser waits for the player (a click after the text, a stop, a choice of buttons).
    const int parser = game.Lines().currentState();
    if (parser != PARSE_FIN && parser != PARSE_STOP && parser != WAIT_BUTTON_SELECT) return false;
    if (!state.timers.empty() || state.textReadMethod != ReadMethod::manual || !state.maskImage.empty() ||
        state.saveLoadStatus != SaveLoadStatus::idle || state.messageBox.isOpen())
        return false;
    return sceneQuietUntilInput(game, timedChangeAt);
}

// The scene goes into the off-screen texture when there is one, else straight into the window. When only
// an area changed (a still icon's blink), only that area of the texture is drawn again: the texture keeps
// the rest of the last frame.
// Whatever marks the scene changed while it is drawn (the end of a text flow) is for the next frame.
// A replay at full speed draws a frame nobody reads with nothing rasterised (rasterising is most of a
// software renderer's time); the texture then no longer holds the last frame, so the next frame that is
// read is drawn whole.
struct TextureStalePart {
    bool value = false;
};
bool& textureStaleOf(Game& game) {
    return game.part<TextureStalePart>().value;
}

// The unread frame is drawn whole into a texture of one pixel, so everything drawing prepares for later
// frames is prepared as in a read frame: letters met for the first time go into their font's page, and a
// page that grows is copied whole. (A scissor on the scene texture would also clip the graphics library's
// copy of a growing page: the letters before it would then be blank in every later frame.)
struct UnseenTargetPart {
    std::unique_ptr<sf::RenderTexture> texture;
    bool failed = false;
};
sf::RenderTexture* unseenTarget(Game& game, const sf::View& view) {
    UnseenTargetPart& part = game.part<UnseenTargetPart>();
    if (!part.texture && !part.failed) {
        part.texture = std::make_unique<sf::RenderTexture>();
        if (!part.texture->create(1, 1)) {
            part.texture.reset();
            part.failed = true;
        }
    }
    if (part.texture) part.texture->setView(view);
    return part.texture.get();
}

void drawScene(Game& game, const sf::Color& clear, bool rasterise, FrameStats& stats) {
    sf::IntRect area;
    const bool onlyArea = game.pRenderTexture && redraw::onlyAreaPending(game, area);
    redraw::clearChange(game);
    if (game.pRenderTexture && !rasterise) {
        textureStaleOf(game) = true;
        if (sf::RenderTexture* unseen = unseenTarget(game, game.pRenderTexture->getView())) {
            DrawEntities(game, *unseen);
            return;
        }
        Scissor nothing(*game.pRenderTexture, sf::IntRect(0, 0, 0, 0));
        DrawEntities(game, *game.pRenderTexture);
        return;
    }
    if (onlyArea && !textureStaleOf(game)) {
        ++stats.areaFrames;
        Scissor limit(*game.pRenderTexture, area);
        game.pRenderTexture->clear(clear);
        DrawEntities(game, *game.pRenderTexture);
        drawFocusRing(game, *game.pRenderTexture);
        return;
    }
    textureStaleOf(game) = false;
    if (game.pRenderTexture) game.pRenderTexture->clear(clear);
    sf::RenderTarget& target =
        game.pRenderTexture ? static_cast<sf::RenderTarget&>(*game.pRenderTexture) : *game.pRenderWindow;
    DrawEntities(game, target);
    drawFocusRing(game, target); // over the scene, never in a save slot's picture (drawn apart)
}

void drawFrame(Game& game, NovelState& state) {
    drawnMarksOf(game) = sceneMarks(game, state);
    const sf::Color clear = state.clearColour.current();
    // A replay at full speed shows the window a few times a second: putting each frame on the screen cost
    // more than drawing it.
    const bool present = replay::presentFrame();
    if (present || !game.pRenderTexture) game.pRenderWindow->clear(clear);
    drawScene(game, clear, present || replay::frameRead(), loopOf(game).stats);
    replay::noteDrawn();
    if (game.pRenderTexture) game.pRenderTexture->display();
    if (!present) {
        // A mask transition is stepped as it is drawn on the window; unseen, it is drawn with no pixels.
        if (!state.maskImage.empty()) {
            Scissor nothing(*game.pRenderWindow, sf::IntRect(0, 0, 0, 0));
            drawMaskTransition(game, state, *game.pRenderWindow);
        }
        if (state.gameMode) BuryEntities(game);
        return;
    }
    if (game.pRenderTexture) game.pRenderWindow->draw(sf::Sprite(game.pRenderTexture->getTexture()));
    if (state.saveLoadStatus != SaveLoadStatus::screenshot) {
        if (!state.maskImage.empty()) drawMaskTransition(game, state, *game.pRenderWindow);
        game.pRenderWindow->display();
        if (++loopOf(game).stats.framesPresented == 1)
            NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateEngine) first frame presented \n");
    }
    if (state.gameMode) BuryEntities(game);
}

// The novel state or the window may go away while a frame runs (a task reverting the state, the editor
// closing): every later step checks again.
NovelState* liveState(Game& game) {
    NovelState* state = game.SysVars();
    if (!state || state->gameOver || !game.pRenderWindow || !game.pRenderWindow->isOpen()) return nullptr;
    return state;
}

} // namespace

const FrameStats& frameStats(Game& game) {
    return loopOf(game).stats;
}

int msUntilNextFrame(Game& game) {
    if (loopOf(game).stats.secondStart < 0) return 0;
    const int64_t now = platform::nowMs();
    // Nothing can change before input or the announced change (the icon's next blink): the window's events
    // wake the host's wait, so the frame slots in between need no update; one every kQuietWaitMs is kept
    // all the same.
    if (loopOf(game).quiet && !redraw::changePending(game))
        return static_cast<int>(std::clamp<int64_t>(loopOf(game).quietUntil - now, 0, kQuietWaitMs));
    // A frame is processed once now - secondStart passes kFrameMs * frames, or when a new second starts.
    const int64_t next = std::min(loopOf(game).stats.secondStart + 1000,
                                  loopOf(game).stats.secondStart + kFrameMs * loopOf(game).stats.frames + 1);
    return static_cast<int>(std::clamp<int64_t>(next - now, 0, 1000));
}

namespace {

// A long update is a frame the player waited for: each new longest one from kLongUpdateMs on is logged (a
// few lines in a whole play), so a soak or an author sees the worst frame in debug.txt. Measured as the
// processor time of the frame's thread: the engine's work, not what other programs on a busy machine take
// from it (work handed to other threads, such as a save's files, is not the frame's). Not under a driven
// clock: a recording and its replay write the same log, which measured times would not.
constexpr int64_t kLongUpdateMs = 100;

void noteUpdateTime(Game& game, int64_t beganMicros) {
    if (platform::clockIsDriven()) return;
    const int64_t ms = (platform::threadCpuMicros() - beganMicros) / 1000;
    FrameStats& stats = loopOf(game).stats;
    if (ms < kLongUpdateMs || ms <= stats.longestUpdateMs) return;
    stats.longestUpdateMs = ms;
    NHelper::OutputDebugStringN(Severity::info,
                                L"[UpdateEngine] the longest update so far took %i ms of processor time \n",
                                static_cast<int>(ms));
}

} // namespace

void UpdateEngine(Game& game, bool render, bool handleInput) {
    const KeyingGame keying(game); // line-kept values of this frame are keyed by this game's lines
    // A recording or a replay counts the updates that handle input (the launcher's frames).
    if (handleInput) replay::beginUpdate();
    const int64_t began = platform::threadCpuMicros();
    {
        const FrameReads reads(game);
        updateEngineOnce(game, render, handleInput);
    }
    noteUpdateTime(game, began);
    if (handleInput) replay::endUpdate(game);
}

namespace {

void updateEngineOnce(Game& game, bool render, bool handleInput) {
    if (!render)
        NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateEngine) UPDATE WITHOUT RENDER \n");
    if (!game.SysVars()) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. Services::UpdateEngine CALLED DESPITE SYSVARS NULL \n");
        return;
    }
    NovelState* state = liveState(game);
    if (!state) return;

    const int64_t now = platform::nowMs();
    if (loopOf(game).stats.secondStart < 0) loopOf(game).stats.secondStart = now;
    if (now - loopOf(game).stats.secondStart >= 1000) {
        loopOf(game).stats.secondStart = now;
        state->updatesLastSecond = loopOf(game).stats.updates;
        state->framesLastSecond = loopOf(game).stats.frames;
        loopOf(game).stats.updates = 0;
        loopOf(game).stats.frames = 0;
    }
    ++loopOf(game).stats.updates;

    // The page the last update left is kept before input can move the story on from it.
    if (handleInput) notePage(game, false);
    if (handleInput) HandleEvents(game);
    if (!(state = liveState(game))) return;
    UpdateEntities(game);
    applySpeechVolume(*state);
    game.runQueuedTasks();
    if (!(state = liveState(game))) return;
    checkMessageBoxResult(game, *state);

    const bool savingSlot = state->saveLoadStatus == SaveLoadStatus::saving ||
                            state->saveLoadStatus == SaveLoadStatus::screenshot;
    if (!savingSlot &&
        platform::nowMs() - loopOf(game).stats.secondStart <= kFrameMs * loopOf(game).stats.frames)
        return;
    ++loopOf(game).stats.frames;

    if (render && (savingSlot || frameNeedsDrawing(game, *state)))
        drawFrame(game, *state);
    else if (render && state->gameMode)
        BuryEntities(game); // as after a drawn frame: an entity that became hidden is let go
    if (handleInput && state->saveLoadStatus == SaveLoadStatus::idle && !state->gameOver) {
        stepReading(game);
        notePage(game, true);
    }
    if ((state = liveState(game)))
        loopOf(game).quiet = quietUntilInput(game, *state, loopOf(game).quietUntil);
}

} // namespace

namespace {

void handleEvent(Game& game, const sf::Event& event, bool& lastWasMove, sf::Event& lastMove,
                 NovelState& state) {
    notePointer(game, event);
    lastWasMove = event.type == sf::Event::MouseMoved;
    if (lastWasMove) lastMove = event;
    dispatchEvent(game, event, state);
    // Noted after it was handled: a focus the window was asked for while handling it comes first.
    replay::noteEvent(event);
}

} // namespace

void HandleEvents(Game& game) {
    if (loopOf(game).handlingEvents)
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING!!!! HANDLE_EVENTS CALLED AGAIN WHILST PREVIOUSLY HANDLE_EVENTS NOT FINISHED \n");
    loopOf(game).handlingEvents = true;
    NovelState* state = game.SysVars();
    if (!state || !game.pRenderWindow || !game.pRenderWindow->isOpen()) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. pRENDERWINDOW NOT OPEN \n");
        loopOf(game).handlingEvents = false;
        return;
    }
    sf::Event event;
    bool lastWasMove = false;
    sf::Event lastMove{};
    try {
        const bool replaying = replay::replaying();
        while (game.pRenderWindow && game.pRenderWindow->pollEvent(event)) {
            // A replay's input is its recording's; the window's own events count only to close it.
            if (replaying && event.type != sf::Event::Closed) continue;
            handleEvent(game, event, lastWasMove, lastMove, *state);
        }
        if (replaying)
            for (const sf::Event& recorded : replay::recordedEvents())
                handleEvent(game, recorded, lastWasMove, lastMove, *state);
        if (lastWasMove && game.pRenderWindow && inputAccepted(game)) UpdateMouse(game, lastMove);
    } catch (const std::runtime_error& e) {
        logException(e, true);
    } catch (const std::exception& e) {
        logException(e, false);
    } catch (...) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: (HandleEvents) CAGUHT UNKNOWN!! \n");
    }
    loopOf(game).handlingEvents = false;
}

void UpdateEntities(Game& game) {
    NovelState* state = game.SysVars();
    if (!state) return;
    bool changing = updateLayeredEntities(game);
    if (game.pRenderWindow && inputAccepted(game)) checkButtonsAtMouse(game, 1, L"left.click"); // hover looks
    changing = updateCameraEntity(game) || changing;
    if (changing) redraw::markChanged(game);
    updateBacklogEntity(game);
    runTimers(game);
    releaseOrphanMovieWait(game);
    if (!state->gameMode && game.PeekParserStack()) {
        const auto parser = game.MainParser();
        if (parser)
            state->animations.erase(state->animations.upper_bound(parser->readlineno),
                                    state->animations.end());
    }
}

void DrawEntities(Game& game, sf::RenderTarget& target) {
    drawLayeredEntities(game, target);
}

void BuryEntities(Game& game) {
    buryHiddenEntities(game);
}

void ApplyTextreadMethod(Game& game) {
    NovelState* state = game.SysVars();
    if (!state) return;
    switch (state->textReadMethod) {
    case ReadMethod::manual:
        return;
    case ReadMethod::automatic:
        applyAutoRead(game, *state);
        return;
    case ReadMethod::skip:
        applySkipRead(game, *state);
        return;
    default:
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. (ApplyTextreadMethod) INVALID TEXT READ METHOD \n");
    }
}

void refreshSceneAt(Game& game, int32_t line) {
    const std::shared_ptr<Parser> mainParser = game.PeekParserStack() ? game.MainParser() : nullptr;
    if (!mainParser) return;
    mainParser->readlineno = line - 1;
    UpdateEngine(game, false, false);
    mainParser->readlineno = line;
}

void forgetWindowFocus(Game& game) {
    loopOf(game).focus = FocusCache{};
}

void resetFrameLoop(Game& game) {
    loopOf(game).stats = FrameStats{};
    loopOf(game).focus = FocusCache{};
    loopOf(game).handlingEvents = false;
    drawnMarksOf(game) = SceneMarks{};
    loopOf(game).quiet = false;
    loopOf(game).quietUntil = NEntity::kNoTimedChange;
    redraw::markChanged(game);
    platform::stopWatchingWindow();
    game.clearQueuedTasks();
}

} // namespace qle::play
