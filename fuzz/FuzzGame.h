#pragma once
// What every fuzz target shares: a game folder of its own for the process (the current directory moves
// into it), files written into it, a clock the target steps, and a bounded debug.txt.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string>

namespace qlfuzz {

namespace fs = std::filesystem;

// Made on first use below the system temp folder and removed when the process ends. Holds Config.xml
// (naming commands.xml as the command file and start.txt as the first script), the demo game's command
// file, scripts, images and sounds, and the DejaVu Sans font in Fonts/ when it is installed.
const fs::path& gameDir();

std::string bytes(const uint8_t* data, size_t size);
// Writes (or replaces) a file below the game folder, parent folders created.
void writeGameFile(const std::string& rel, const std::string& content);
void removeGameFile(const std::string& rel);

// The Config.xml the game folder starts with.
std::string defaultConfig();

// Loads the OpenGL driver once, before the first input: the driver keeps a few allocations of its own that
// a leak check would otherwise pin on whichever input first made a texture.
void warmUpGraphics();

// True when an X display can be reached (targets that need textures or a window need one).
bool haveDisplay();

// The engine's clock for fuzzing: the steady clock plus an offset the target advances, so waits and
// timers end within a few calls while a read's time budget still runs on real time.
void installSteppedClock();
void advanceClock(int64_t ms);

// Called once per input: empties debug.txt now and then so a long run does not fill the disk.
void trimLog();

} // namespace qlfuzz

namespace qlfuzz {

// Targets that play start the engine once as a launcher does (a 320x240 window on the display; the
// engine's crash handler is taken out again so the sanitizers and the fuzzer see every crash), then each
// input starts a new play of a script text with a fresh novel state. False without a display.
bool startPlay(const std::wstring& scriptName, const std::wstring& text);
// Runs frames as the launcher does, the clock advanced by a frame's time before each; stops early when the
// play ended or the window went away.
void playFrames(int frames);

} // namespace qlfuzz

// Shuts a started engine down as a launcher does. The replay program calls it before main returns, while
// every static object still exists; libFuzzer programs reach it at exit.
extern "C" void qlfuzzShutdown();
