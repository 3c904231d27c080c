#pragma once
// The engine's static service registry: the render window and texture, the command vocabulary, the parser
// stack and the sequence of novel states, plus the frame (UpdateEngine), the window modes and shutdown.
// Main thread only, except PostTask, which any thread may call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics/Rect.hpp>

#include "services/NovelState.h"

namespace sf {
class RenderWindow;
class RenderTexture;
class RenderTarget;
class Event;
} // namespace sf

namespace qle {

class NovelCommands;
class NParser;
class Parser;

class Services {
public:
    static std::unique_ptr<sf::RenderWindow> pRenderWindow;
    static std::unique_ptr<sf::RenderTexture> pRenderTexture;
    static std::unique_ptr<NovelCommands> pNCommands;
    static std::wstring pathPrefix; // "" or "../" when the current directory contains "Dlls"
    static bool isApplication;
    static unsigned long nativeWindow;
    static std::wstring windowTitle;

    // Current novel state, or null before InitNovelState.
    static NovelState* SysVars();
    static NovelState* FirstNovelState();
    static qle::Entities& Entities(); // asserts a novel state exists

    // Parser stack; null (with a warning) when it does not exist.
    static qle::NParser* NParser();
    static std::shared_ptr<Parser> CurParser();
    static std::shared_ptr<Parser> MainParser();
    static void SetParserStack(std::unique_ptr<qle::NParser> stack);
    // The parser stack without the missing-stack warning, for code that runs inside the log itself.
    static qle::NParser* PeekParserStack();

    static void InitNovelState(bool isApplication);
    static void PushNovelStateCopy();
    static void RevertNovelState();
    static void RemoveEntitiesFromLine(int32_t line);

    // Drops every novel state (engine shutdown and tests).
    static void ClearNovelStates();
    static std::vector<std::shared_ptr<NovelState>>& NovelStates();

    // One frame: events, entity updates, queued tasks, message-box answers, pacing, drawing, parser step.
    static void UpdateEngine(bool render, bool handleInput);
    static void HandleEvents();
    static void UpdateEntities();
    static void DrawEntities(sf::RenderTarget& target);
    static void ApplyTextreadMethod();
    // Keyboard and mouse handling of one input event.
    static void UpdateMouse(const sf::Event& event);
    // Completes the current textbox's flowing text; true when it was flowing (a click in the first 200 ms
    // of a flow is swallowed).
    static bool StopCurTextboxTextFlow();
    // Queues one command line to run in the current parser as a triggered line (keys, timers, buttons).
    static void TriggerParseExec(const std::wstring& line);

    // Creates the window (or reconfigures the existing one) in a window mode; 0 keeps the view's size.
    static void SetWindowMode(uint8_t mode, int width, int height);
    static void SetEngineResolution(int width, int height);
    static void CloseEngine();

    // Process exit without shutdown: every engine object is left to the operating system, unfreed.
    static void AbandonAll();

    // Queues work for the main thread; it runs at the task step of the current or next frame.
    static void PostTask(std::function<void()> task);

private:
    static std::unique_ptr<qle::NParser> s_parserStack;
    static std::vector<std::shared_ptr<NovelState>> m_NovelStates;
};

void RemoveEntities();
void BuryEntities();
void UpdateKeyboard(const sf::Event& event);

// Makes the window's OpenGL context current, retrying a failed activation up to ten times.
bool ActivateRenderWindow();

// The viewport that shows a width x height picture as large as possible on a desktop of the given size
// without changing its aspect ratio, centred (bars left and right, or top and bottom).
sf::FloatRect letterboxViewport(float desktopWidth, float desktopHeight, float width, float height);

// Frame accounting of the current second, for diagnostics, tests and benchmarks.
struct FrameStats {
    int64_t secondStart = -1;    // -1 until the first frame
    int32_t updates = 0;         // UpdateEngine calls in the current second
    int32_t frames = 0;          // frames processed (after pacing) in the current second
    int64_t framesPresented = 0; // since start-up
};
const FrameStats& frameStats();
// Runs every queued task now, including tasks they post (the frame's task step; tests call it directly).
void runQueuedTasks();
// Forgets the accounting and drops queued tasks (engine shutdown).
void resetFrameLoop();
// At process exit, abandons the engine's objects when the host did not shut the engine down.
void releaseAtExit();

// True when an X display can be opened; otherwise reason says what is missing.
bool displayAvailable(std::string& reason);
// Size of the default screen, read without opening another connection; false without a display.
bool desktopSize(unsigned& width, unsigned& height);

} // namespace qle

namespace qle {
// Logs a message formatted now. Before a novel state exists the log keeps format texts as they are, so code
// that runs during start-up (window creation, versions) formats its own arguments with this.
void LogFormatted(const wchar_t* format, ...);
} // namespace qle
