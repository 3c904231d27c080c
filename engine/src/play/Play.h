#pragma once
// The play layer: the frame (UpdateEngine), window events, keyboard and mouse, the reading methods, the
// window modes and shutdown. It sits above the commands and drives everything below it; nothing below
// includes it.
#include <cstdint>
#include <string>

#include <SFML/Graphics/Rect.hpp>

namespace sf {
class Event;
class RenderTarget;
} // namespace sf

namespace qle::play {

// One frame: events, entity updates, queued tasks, message-box answers, pacing, drawing, parser step.
void UpdateEngine(bool render, bool handleInput);
void HandleEvents();
void UpdateEntities();
void DrawEntities(sf::RenderTarget& target);
void ApplyTextreadMethod();
// Keyboard and mouse handling of one input event.
void UpdateMouse(const sf::Event& event);
void UpdateKeyboard(const sf::Event& event);
// Completes the current textbox's flowing text; true when it was flowing (a click in the first 200 ms
// of a flow is swallowed).
bool StopCurTextboxTextFlow();
// Queues one command line to run in the current parser as a triggered line (keys, timers, buttons).
void TriggerParseExec(const std::wstring& line);

// Creates the window (or reconfigures the existing one) in a window mode; 0 keeps the view's size.
void SetWindowMode(uint8_t mode, int width, int height);
void SetEngineResolution(int width, int height);
void CloseEngine();

void BuryEntities();

// After the registry dropped the entities of lines >= line (edit mode): one update without drawing with the
// main parser just above line, so the remaining entities trim their histories to it.
void refreshSceneAt(int32_t line);

// Frame accounting of the current second, for diagnostics, tests and benchmarks.
struct FrameStats {
    int64_t secondStart = -1;    // -1 until the first frame
    int32_t updates = 0;         // UpdateEngine calls in the current second
    int32_t frames = 0;          // frames processed (after pacing) in the current second
    int64_t framesPresented = 0; // since start-up
    int64_t areaFrames = 0;      // drawn frames that redrew only a changed area of the scene
};
const FrameStats& frameStats();
// Milliseconds until the next frame slot of the pacing (0: an update now would process a frame).
int msUntilNextFrame();
// Waits until the engine window has an event to handle, the window was exposed, or the next frame slot
// comes, but at most maxMs: what a host's loop does between updates instead of polling.
void waitForWindowEvents(int maxMs);
// Forgets the accounting and drops queued tasks (engine shutdown).
void resetFrameLoop();
// The engine window was made or made again: its focus is asked anew on the next input.
void forgetWindowFocus();

// The viewport that shows a width x height picture as large as possible on a desktop of the given size
// without changing its aspect ratio, centred (bars left and right, or top and bottom).
sf::FloatRect letterboxViewport(float desktopWidth, float desktopHeight, float width, float height);

// True when an X display can be opened; otherwise reason says what is missing.
bool displayAvailable(std::string& reason);
// Size and colour depth of the default screen, read without opening another connection; false without a
// display.
bool desktopSize(unsigned& width, unsigned& height, unsigned& depth);
// When the connection to the X server is lost (the server ended, the session was closed), onLost runs (it
// must not use the display) and the process ends with exit code 5, instead of Xlib's exit code 1 with
// nothing saved.
void watchForDisplayLoss(void (*onLost)());
// Sets the window's legacy WM_NAME and WM_ICON_NAME as well as the graphics library's UTF-8 title.
void setLegacyWindowTitle(unsigned long window, const std::string& utf8);
// The part of the screen a window may use: the desktop less the panels a window manager reserves (the whole
// screen without one).
bool usableArea(unsigned& width, unsigned& height);
// A window of width x height shrunk, keeping its proportions, to fit areaWidth x areaHeight; unchanged when
// it fits.
void fitInside(unsigned areaWidth, unsigned areaHeight, unsigned& width, unsigned& height);

} // namespace qle::play
