#include "host/Games.h"
#include "FuzzGame.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Context.hpp>

#include "platform/Clock.h"
#include "quillane/Engine.h"
#include "resources/ResourcePool.h"
#include "services/Game.h"
#include "support/DebugLog.h"

#ifndef QUILLANE_SOURCE_DIR
#error "QUILLANE_SOURCE_DIR must name the source tree (the demo game is the fixture)"
#endif

namespace qlfuzz {

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fs::path* g_dir = nullptr;

void removeGame() {
    if (!g_dir) return;
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(*g_dir, ec);
}

void copyDemo(const fs::path& dir) {
    const fs::path demo = fs::path(QUILLANE_SOURCE_DIR) / "examples/demo";
    std::error_code ec;
    for (const char* sub : {"Config", "Scripts", "Images", "BGM", "SFX"})
        fs::copy(demo / sub, dir / sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    fs::create_directories(dir / "Fonts", ec);
    fs::create_directories(dir / "SaveData", ec);
    if (fs::exists(kFont)) fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf", ec);
    // The same pictures at 8 x 8 pixels: decoding the full-size ones would take most of each input's time.
    for (const auto& entry : fs::directory_iterator(dir / "Images", ec)) {
        sf::Image small;
        small.create(8, 8, sf::Color(200, 120, 60, 200));
        small.saveToFile(entry.path().string());
    }
}

std::atomic<int64_t> g_offset{0};

} // namespace

std::string defaultConfig() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings NovelTitle=\"Fuzz\" "
           "InitialScript=\"start.txt\" CommandFile=\"commands.xml\" Width=\"320\" Height=\"240\" "
           "ApplicationSize=\"Window\" />\n\t<GameSettings textSpeed=\"50\" sysBgmVolume=\"0\" "
           "/>\n</Tessary>\n";
}

const fs::path& gameDir() {
    if (g_dir) return *g_dir;
    setenv("QUILLANE_MSGBOX", "stderr", 1); // a modal box would wait for a player
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string pattern = (fs::temp_directory_path() / "quillane-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    g_dir = new fs::path(pattern);
    copyDemo(*g_dir);
    writeGameFile("Config/Config.xml", defaultConfig());
    fs::current_path(*g_dir);
    // Scripts may ask the desktop to open a file or a page: nothing is to be started while fuzzing.
    fs::create_directories(*g_dir / "no-programs");
    setenv("PATH", (*g_dir / "no-programs").c_str(), 1);
    std::atexit(removeGame);
    return *g_dir;
}

std::string bytes(const uint8_t* data, size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

void writeGameFile(const std::string& rel, const std::string& content) {
    const fs::path file = gameDir() / rel;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void removeGameFile(const std::string& rel) {
    std::error_code ec;
    fs::remove_all(gameDir() / rel, ec);
}

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

void installSteppedClock() {
    qle::platform::setClockForTesting([] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_offset.load();
    });
}

void advanceClock(int64_t ms) {
    g_offset += ms;
}

void trimLog() {
    static unsigned calls = 0;
    if (++calls % 256) return;
    qle::DebugLog::close();
    std::error_code ec;
    fs::remove(gameDir() / "debug.txt", ec);
    qle::DebugLog::reopen();
}

} // namespace qlfuzz

namespace qlfuzz {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

bool windowOpen() {
    return qle::currentGame().pRenderWindow && qle::currentGame().pRenderWindow->isOpen();
}

void createEngine(const std::wstring& scriptName, const std::wstring& text) {
    struct sigaction saved[std::size(kCrashSignals)];
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], nullptr, &saved[i]);
    if (qle::currentGame().pRenderWindow) DestroyRenderWindow();
    CreateRenderWindow(nullptr, 0, 320, 240, L"Fuzz", scriptName.c_str(), text.c_str(), L"application", 1);
    // Shut down as a launcher does, before the audio library's own clean-up at exit (registered after it,
    // so it runs first): left running, the engine's sounds race that clean-up.
    // The pools are made first, so that they are destroyed only after that shut-down.
    qle::ResourcePool::texturePoolSize();
    qle::ResourcePool::fontPoolSize();
    static bool shutdownRegistered = (std::atexit(qlfuzzShutdown), true);
    (void)shutdownRegistered;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], &saved[i], nullptr);
}

} // namespace

bool startPlay(const std::wstring& scriptName, const std::wstring& text) {
    gameDir();
    if (!haveDisplay()) return false;
    static bool clock = (installSteppedClock(), true);
    (void)clock;
    if (!windowOpen())
        createEngine(scriptName, text);
    else
        InitNovelSettings(nullptr, 0, L"Fuzz", scriptName.c_str(), text.c_str(), L"application", 1);
    return windowOpen() && qle::currentGame().SysVars();
}

void playFrames(int frames) {
    // A script that never waits reads for the engine's whole read budget (100 ms) in every frame, by design:
    // the frames end after 600 ms, so that such an input stays within the 1 s a fuzzing run allows one input.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    for (int i = 0; i < frames && windowOpen() && !getGameOver() && std::chrono::steady_clock::now() < end;
         ++i) {
        advanceClock(20);
        UpdateRenderWindow();
    }
}

} // namespace qlfuzz

namespace qlfuzz {

void warmUpGraphics() {
    if (!haveDisplay()) return;
    // Kept for the life of the process (reachable, so no leak is reported for it).
    static sf::Context* context = new sf::Context;
    (void)context;
}

} // namespace qlfuzz

extern "C" void qlfuzzShutdown() {
    if (qle::currentGame().pRenderWindow) DestroyRenderWindow();
}
