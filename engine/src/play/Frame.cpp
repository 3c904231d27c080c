// The frame: accounting, events, entity updates, queued tasks, message-box answers, pacing, drawing and the
// parser step.
#include <algorithm>
#include <deque>
#include <exception>
#include <locale>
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
#include "play/AutoRead.h"
#include "play/Input.h"
#include "play/Focus.h"
#include "play/MaskTransition.h"
#include "play/Replay.h"
#include "play/Rollback.h"
#include "play/Scissor.h"
#include "play/SelfVoicingKey.h"
#include "play/SkipRead.h"
#include "play/WindowExposure.h"
#include "services/Redraw.h"
#include "services/Pointer.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

void updateEngineOnce(bool render, bool handleInput);

// At most one processed frame per this many milliseconds of the current second (about 71 a second);
// vertical sync cannot be relied on, so the engine paces itself.
constexpr int64_t kFrameMs = 14;

// The longest wait between two updates while the scene is quiet until input.
constexpr int kQuietWaitMs = 250;

FrameStats g_stats;
bool g_handlingEvents = false;
bool g_quiet = false; // the last processed frame found nothing that could change before input
// While quiet: the engine-clock time of the one change that time brings (a blink), or kNoTimedChange.
int64_t g_quietUntil = NEntity::kNoTimedChange;

// The window's focus as its focus events last said. Asking the X server is a round trip, too dear for
// every update and every event: it is asked once for each new window (a window that is already focused
// when made gets no focus event).
struct FocusCache {
    bool known = false;
    bool focused = false;
};
FocusCache g_focus;

bool inputAccepted() {
    // The application takes input only while its window has the focus; an editor always forwards it.
    if (!Services::isApplication) return true;
    if (!g_focus.known) {
        // A replay has no window focus to ask for: its recording says when the focus changed.
        g_focus = {true, replay::replaying() || Services::pRenderWindow->hasFocus()};
        sf::Event focus{};
        focus.type = g_focus.focused ? sf::Event::GainedFocus : sf::Event::LostFocus;
        replay::noteEvent(focus);
    }
    return g_focus.focused;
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

void onWindowClosed(NovelState& state) {
    NHelper::OutputDebugStringN(Severity::info, L"\nSF::EVENT::CLOSED \n");
    const std::wstring locale = NHelper::s2ws(userLocaleName());
    NHelper::OutputDebugStringN(Severity::info, L"user locale:%s \n", locale.c_str());
    if (!Services::isApplication) return; // an editor decides itself when to close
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
    CmdHandlers::openMessageBox(MessageBoxKind::endGame);
}

// A close request and focus changes are handled here; every other event is input.
// Events that say where the pointer is keep its position for hover looks, clicks and the drawn cursor.
void notePointer(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::MouseMoved:
        pointer::set({event.mouseMove.x, event.mouseMove.y});
        return;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        pointer::set({event.mouseButton.x, event.mouseButton.y});
        return;
    case sf::Event::MouseWheelScrolled:
        pointer::set({event.mouseWheelScroll.x, event.mouseWheelScroll.y});
        return;
    default:
        return;
    }
}

void dispatchEvent(const sf::Event& event, NovelState& state) {
    redraw::markChanged(); // input, a resize, a focus change, the mouse (cursor and hover looks)
    switch (event.type) {
    case sf::Event::Closed:
        onWindowClosed(state);
        return;
    case sf::Event::LostFocus:
        NHelper::OutputDebugStringN(Severity::info, L"SF::EVENT::LOSTFOCUS \n");
        g_focus = {true, false};
        return;
    case sf::Event::GainedFocus:
        NHelper::OutputDebugStringN(Severity::info, L"SF::EVENT::GAINEDFOCUS \n");
        g_focus = {true, true};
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
    if (!inputAccepted()) return;
    if (state.gameMode && !onSelfVoicingKey(event)) UpdateKeyboard(event);
    UpdateMouse(event);
    UpdateGamepad(event);
}

} // namespace

namespace {

void confirmSlotAction(NovelState& state) {
    const MessageBoxKind kind = state.messageBox.kind;
    ButtonPtr button = getButtonWithName(state.messageBox.askingButton);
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
void checkMessageBoxResult(NovelState& state) {
    MessageBoxState& box = state.messageBox;
    if (state.saveLoadStatus != SaveLoadStatus::idle || !box.isOpen() || box.answer == MessageBoxAnswer::none)
        return;
    redraw::markChanged();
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
        if (!command.empty()) TriggerParseExec(command);
        return;
    }
    // Overwrite, delete and load confirmations answer the save-slot button that asked; it acts at once, so
    // the same answer cannot run it twice.
    confirmSlotAction(state);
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
SceneMarks g_drawnMarks;

SceneMarks sceneMarks(const NovelState& state) {
    SceneMarks m;
    m.parserState = Services::Lines().currentState();
    m.mainLine = linemap::mainParserLine();
    m.textReadMethod = state.textReadMethod;
    m.saveLoadStatus = state.saveLoadStatus;
    m.clear = state.clearColour.current();
    m.mask = !state.maskImage.empty();
    m.backlog = state.backlogShown.current();
    m.window = Services::pRenderWindow.get();
    m.texture = Services::pRenderTexture.get();
    if (Services::pRenderWindow) {
        m.width = Services::pRenderWindow->getSize().x;
        m.height = Services::pRenderWindow->getSize().y;
    }
    return m;
}

// Whether this frame draws: always in the forced mode, in an editor and in edit mode (the editor changes
// the scene from outside the frame); otherwise only when something marked the scene changed since the last
// drawn frame. Anything not known to be still counts as changed.
bool frameNeedsDrawing(const NovelState& state) {
    const SceneMarks marks = sceneMarks(state);
    if (!(marks == g_drawnMarks)) redraw::markChanged();
    if (state.entities.pBacklog && state.entities.pBacklog->changesByItself()) redraw::markChanged();
    if (!state.maskImage.empty()) redraw::markChanged(); // a mask transition moves every frame
    if (Services::pRenderWindow && windowExposed(Services::pRenderWindow->getSystemHandle()))
        redraw::markChanged();
    if (redraw::mode() == redraw::Mode::always || !Services::isApplication || !state.gameMode)
        redraw::markChanged();
    return redraw::changePending();
}

// Whether nothing can change before the next input event: the picture is drawn, the script waits for a
// click, and nothing runs by time (timers, reading methods, a mask transition, a save, an entity that
// changes or may change by time, audio that may end and let the script go on).
bool quietUntilInput(const NovelState& state, int64_t& timedChangeAt) {
    timedChangeAt = NEntity::kNoTimedChange;
    if (redraw::mode() == redraw::Mode::always || !Services::isApplication || !state.gameMode ||
        redraw::changePending())
        return false;
    // The parser waits for the player (a click after the text, a stop, a choice of buttons).
    const int parser = Services::Lines().currentState();
    if (parser != PARSE_FIN && parser != PARSE_STOP && parser != WAIT_BUTTON_SELECT) return false;
    if (!state.timers.empty() || state.textReadMethod != ReadMethod::manual || !state.maskImage.empty() ||
        state.saveLoadStatus != SaveLoadStatus::idle || state.messageBox.isOpen())
        return false;
    return sceneQuietUntilInput(timedChangeAt);
}

// The scene goes into the off-screen texture when there is one, else straight into the window. When only
// an area changed (a still icon's blink), only that area of the texture is drawn again: the texture keeps
// the rest of the last frame.
// Whatever marks the scene changed while it is drawn (the end of a text flow) is for the next frame.
// A replay at full speed draws a frame nobody reads with nothing rasterised (rasterising is most of a
// software renderer's time); the texture then no longer holds the last frame, so the next frame that is
// read is drawn whole.
bool g_textureStale = false;

void drawScene(const sf::Color& clear, bool rasterise, FrameStats& stats) {
    sf::IntRect area;
    const bool onlyArea = Services::pRenderTexture && redraw::onlyAreaPending(area);
    redraw::clearChange();
    if (Services::pRenderTexture && !rasterise) {
        g_textureStale = true;
        Scissor nothing(*Services::pRenderTexture, sf::IntRect(0, 0, 0, 0));
        DrawEntities(*Services::pRenderTexture);
        return;
    }
    if (onlyArea && !g_textureStale) {
        ++stats.areaFrames;
        Scissor limit(*Services::pRenderTexture, area);
        Services::pRenderTexture->clear(clear);
        DrawEntities(*Services::pRenderTexture);
        drawFocusRing(*Services::pRenderTexture);
        return;
    }
    g_textureStale = false;
    if (Services::pRenderTexture) Services::pRenderTexture->clear(clear);
    sf::RenderTarget& target = Services::pRenderTexture
                                   ? static_cast<sf::RenderTarget&>(*Services::pRenderTexture)
                                   : *Services::pRenderWindow;
    DrawEntities(target);
    drawFocusRing(target); // over the scene, never in a save slot's picture (drawn apart)
}

void drawFrame(NovelState& state) {
    g_drawnMarks = sceneMarks(state);
    const sf::Color clear = state.clearColour.current();
    // A replay at full speed shows the window a few times a second: putting each frame on the screen cost
    // more than drawing it.
    const bool present = replay::presentFrame();
    if (present || !Services::pRenderTexture) Services::pRenderWindow->clear(clear);
    drawScene(clear, present || replay::frameRead(), g_stats);
    replay::noteDrawn();
    if (Services::pRenderTexture) Services::pRenderTexture->display();
    if (!present) {
        // A mask transition is stepped as it is drawn on the window; unseen, it is drawn with no pixels.
        if (!state.maskImage.empty()) {
            Scissor nothing(*Services::pRenderWindow, sf::IntRect(0, 0, 0, 0));
            drawMaskTransition(state, *Services::pRenderWindow);
        }
        if (state.gameMode) BuryEntities();
        return;
    }
    if (Services::pRenderTexture)
        Services::pRenderWindow->draw(sf::Sprite(Services::pRenderTexture->getTexture()));
    if (state.saveLoadStatus != SaveLoadStatus::screenshot) {
        if (!state.maskImage.empty()) drawMaskTransition(state, *Services::pRenderWindow);
        Services::pRenderWindow->display();
        if (++g_stats.framesPresented == 1)
            NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateEngine) first frame presented \n");
    }
    if (state.gameMode) BuryEntities();
}

// The novel state or the window may go away while a frame runs (a task reverting the state, the editor
// closing): every later step checks again.
NovelState* liveState() {
    NovelState* state = Services::SysVars();
    if (!state || state->gameOver || !Services::pRenderWindow || !Services::pRenderWindow->isOpen())
        return nullptr;
    return state;
}

} // namespace

const FrameStats& frameStats() {
    return g_stats;
}

int msUntilNextFrame() {
    if (g_stats.secondStart < 0) return 0;
    const int64_t now = platform::nowMs();
    // Nothing can change before input or the announced change (the icon's next blink): the window's events
    // wake the host's wait, so the frame slots in between need no update; one every kQuietWaitMs is kept
    // all the same.
    if (g_quiet && !redraw::changePending())
        return static_cast<int>(std::clamp<int64_t>(g_quietUntil - now, 0, kQuietWaitMs));
    // A frame is processed once now - secondStart passes kFrameMs * frames, or when a new second starts.
    const int64_t next =
        std::min(g_stats.secondStart + 1000, g_stats.secondStart + kFrameMs * g_stats.frames + 1);
    return static_cast<int>(std::clamp<int64_t>(next - now, 0, 1000));
}

void UpdateEngine(bool render, bool handleInput) {
    // A recording or a replay counts the updates that handle input (the launcher's frames).
    if (handleInput) replay::beginUpdate();
    updateEngineOnce(render, handleInput);
    if (handleInput) replay::endUpdate();
}

namespace {

void updateEngineOnce(bool render, bool handleInput) {
    if (!render)
        NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateEngine) UPDATE WITHOUT RENDER \n");
    if (!Services::SysVars()) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. Services::UpdateEngine CALLED DESPITE SYSVARS NULL \n");
        return;
    }
    NovelState* state = liveState();
    if (!state) return;

    const int64_t now = platform::nowMs();
    if (g_stats.secondStart < 0) g_stats.secondStart = now;
    if (now - g_stats.secondStart >= 1000) {
        g_stats.secondStart = now;
        state->updatesLastSecond = g_stats.updates;
        state->framesLastSecond = g_stats.frames;
        g_stats.updates = 0;
        g_stats.frames = 0;
    }
    ++g_stats.updates;

    // The page the last update left is kept before input can move the story on from it.
    if (handleInput) notePage(false);
    if (handleInput) HandleEvents();
    if (!(state = liveState())) return;
    UpdateEntities();
    applySpeechVolume(*state);
    runQueuedTasks();
    if (!(state = liveState())) return;
    checkMessageBoxResult(*state);

    const bool savingSlot = state->saveLoadStatus == SaveLoadStatus::saving ||
                            state->saveLoadStatus == SaveLoadStatus::screenshot;
    if (!savingSlot && platform::nowMs() - g_stats.secondStart <= kFrameMs * g_stats.frames) return;
    ++g_stats.frames;

    if (render && (savingSlot || frameNeedsDrawing(*state)))
        drawFrame(*state);
    else if (render && state->gameMode)
        BuryEntities(); // as after a drawn frame: an entity that became hidden is let go
    if (handleInput && state->saveLoadStatus == SaveLoadStatus::idle && !state->gameOver) {
        stepReading();
        notePage(true);
    }
    if ((state = liveState())) g_quiet = quietUntilInput(*state, g_quietUntil);
}

} // namespace

namespace {

void handleEvent(const sf::Event& event, bool& lastWasMove, sf::Event& lastMove, NovelState& state) {
    notePointer(event);
    lastWasMove = event.type == sf::Event::MouseMoved;
    if (lastWasMove) lastMove = event;
    dispatchEvent(event, state);
    // Noted after it was handled: a focus the window was asked for while handling it comes first.
    replay::noteEvent(event);
}

} // namespace

void HandleEvents() {
    if (g_handlingEvents)
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING!!!! HANDLE_EVENTS CALLED AGAIN WHILST PREVIOUSLY HANDLE_EVENTS NOT FINISHED \n");
    g_handlingEvents = true;
    NovelState* state = Services::SysVars();
    if (!state || !Services::pRenderWindow || !Services::pRenderWindow->isOpen()) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. pRENDERWINDOW NOT OPEN \n");
        g_handlingEvents = false;
        return;
    }
    sf::Event event;
    bool lastWasMove = false;
    sf::Event lastMove{};
    try {
        const bool replaying = replay::replaying();
        while (Services::pRenderWindow && Services::pRenderWindow->pollEvent(event)) {
            // A replay's input is its recording's; the window's own events count only to close it.
            if (replaying && event.type != sf::Event::Closed) continue;
            handleEvent(event, lastWasMove, lastMove, *state);
        }
        if (replaying)
            for (const sf::Event& recorded : replay::recordedEvents())
                handleEvent(recorded, lastWasMove, lastMove, *state);
        if (lastWasMove && Services::pRenderWindow && inputAccepted()) UpdateMouse(lastMove);
    } catch (const std::runtime_error& e) {
        logException(e, true);
    } catch (const std::exception& e) {
        logException(e, false);
    } catch (...) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: (HandleEvents) CAGUHT UNKNOWN!! \n");
    }
    g_handlingEvents = false;
}

void UpdateEntities() {
    NovelState* state = Services::SysVars();
    if (!state) return;
    bool changing = updateLayeredEntities();
    if (Services::pRenderWindow && inputAccepted()) checkButtonsAtMouse(1, L"left.click"); // hover looks
    changing = updateCameraEntity() || changing;
    if (changing) redraw::markChanged();
    updateBacklogEntity();
    runTimers();
    releaseOrphanMovieWait();
    if (!state->gameMode && Services::PeekParserStack()) {
        const auto parser = Services::MainParser();
        if (parser)
            state->animations.erase(state->animations.upper_bound(parser->readlineno),
                                    state->animations.end());
    }
}

void DrawEntities(sf::RenderTarget& target) {
    drawLayeredEntities(target);
}

void BuryEntities() {
    buryHiddenEntities();
}

void ApplyTextreadMethod() {
    NovelState* state = Services::SysVars();
    if (!state) return;
    switch (state->textReadMethod) {
    case ReadMethod::manual:
        return;
    case ReadMethod::automatic:
        applyAutoRead(*state);
        return;
    case ReadMethod::skip:
        applySkipRead(*state);
        return;
    default:
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. (ApplyTextreadMethod) INVALID TEXT READ METHOD \n");
    }
}

void refreshSceneAt(int32_t line) {
    const std::shared_ptr<Parser> mainParser = Services::PeekParserStack() ? Services::MainParser() : nullptr;
    if (!mainParser) return;
    mainParser->readlineno = line - 1;
    UpdateEngine(false, false);
    mainParser->readlineno = line;
}

void forgetWindowFocus() {
    g_focus = FocusCache{};
}

void resetFrameLoop() {
    g_stats = FrameStats{};
    g_focus = FocusCache{};
    g_handlingEvents = false;
    g_drawnMarks = SceneMarks{};
    g_quiet = false;
    g_quietUntil = NEntity::kNoTimedChange;
    redraw::markChanged();
    stopWatchingWindow();
    clearQueuedTasks();
}

} // namespace qle::play
