#pragma once
// The play layer: the frame (UpdateEngine), window events, keyboard and mouse, the reading methods, the
// window modes and shutdown. It sits above the commands and drives everything below it; nothing below
// includes it.
#include <cstdint>
#include <string>

#include <SFML/Graphics/Rect.hpp>

#include "platform/X11Display.h"

namespace sf {
class Event;
class RenderTarget;
} // namespace sf

namespace qle {
class Game;
}

namespace qle::play {

// One frame: events, entity updates, queued tasks, message-box answers, pacing, drawing, parser step.
void UpdateEngine(Game& game, bool render, bool handleInput);
void HandleEvents(Game& game);
void UpdateEntities(Game& game);
void DrawEntities(Game& game, sf::RenderTarget& target);
void ApplyTextreadMethod(Game& game);
// Keyboard and mouse handling of one input event.
void UpdateMouse(Game& game, const sf::Event& event);
void UpdateKeyboard(Game& game, const sf::Event& event);
// Completes the current textbox's flowing text; true when it was flowing (a click in the first 200 ms
// of a flow is swallowed).
bool StopCurTextboxTextFlow(Game& game);
// Queues one command line to run in the current parser as a triggered line (keys, timers, buttons).
void TriggerParseExec(Game& game, const std::wstring& line);

// Creates the window (or reconfigures the existing one) in a window mode; 0 keeps the view's size.
void SetWindowMode(Game& game, uint8_t mode, int width, int height);
void SetEngineResolution(Game& game, int width, int height);
void CloseEngine(Game& game);

void BuryEntities(Game& game);

// After the registry dropped the entities of lines >= line (edit mode): one update without drawing with the
// main parser just above line, so the remaining entities trim their histories to it.
void refreshSceneAt(Game& game, int32_t line);

// Frame accounting of the current second, for diagnostics, tests and benchmarks.
struct FrameStats {
    int64_t secondStart = -1;    // -1 until the first frame
    int32_t updates = 0;         // UpdateEngine calls in the current second
    int32_t frames = 0;          // frames processed (after pacing) in the current second
    int64_t framesPresented = 0; // since start-up
    int64_t areaFrames = 0;      // drawn frames that redrew only a changed area of the scene
    int64_t longestUpdateMs = 0; // the longest UpdateEngine call from 100 ms on (thread CPU time), else 0
};
const FrameStats& frameStats(Game& game);
// Milliseconds until the next frame slot of the pacing (0: an update now would process a frame).
int msUntilNextFrame(Game& game);
// Waits until the engine window has an event to handle, the window was exposed, or the next frame slot
// comes, but at most maxMs: what a host's loop does between updates instead of polling.
void waitForWindowEvents(Game& game, int maxMs);
// Forgets the accounting and drops queued tasks (engine shutdown).
void resetFrameLoop(Game& game);
// The engine window was made or made again: its focus is asked anew on the next input.
void forgetWindowFocus(Game& game);

// The viewport that shows a width x height picture as large as possible on a desktop of the given size
// without changing its aspect ratio, centred (bars left and right, or top and bottom).
sf::FloatRect letterboxViewport(float desktopWidth, float desktopHeight, float width, float height);

// A window of width x height shrunk, keeping its proportions, to fit areaWidth x areaHeight; unchanged when
// it fits.
void fitInside(unsigned areaWidth, unsigned areaHeight, unsigned& width, unsigned& height);

} // namespace qle::play
