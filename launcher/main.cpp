// qlplay: reads the window settings of Config/Config.xml, asks the engine for its window and drives frames
// until the engine reports that the game is over. `qlplay --game DIR` runs the game in DIR as if started
// there; started elsewhere without it, qlplay plays the game in its own folder (a shipped game's launcher
// sits beside its Config/). `--autoplay` plays it headless for its author (Autoplay.h), `--check` checks its
// scripts and `--commands` lists its command words; words that are not options are ignored. Exit codes:
// Autoplay.h.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include <pugixml.hpp>

#include "Autoplay.h"
#include "Signals.h"
#include "StarterGame.h"
#include "quillane/Engine.h"

namespace {

struct LaunchSettings {
    std::wstring title;
    std::wstring initialScript;
    int width = 0;
    int height = 0;
    uint8_t windowMode = 1;
    bool recordLastPlay = false; // GameSettings recordLastPlay="on": keep the last play for bug reports
};

// Strict UTF-8 decoding: false on any malformed, overlong or surrogate sequence.
bool decodeUtf8(const std::string& in, std::wstring& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto lead = static_cast<unsigned char>(in[i]);
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra < 0 || in.size() - i <= static_cast<size_t>(extra)) return false; // bad lead or cut short
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out += static_cast<wchar_t>(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// atof semantics, truncated toward zero; values that do not fit an int read as 0.
int toDimension(const char* text) {
    const double value = std::atof(text);
    if (!std::isfinite(value) || value <= static_cast<double>(INT_MIN) - 1.0 ||
        value >= static_cast<double>(INT_MAX) + 1.0)
        return 0;
    return static_cast<int>(value);
}

// The sizes the engine opens a window for.
bool sizeSupported(const LaunchSettings& settings) {
    return settings.width > 0 && settings.height > 0 && settings.width <= 16384 && settings.height <= 16384;
}

// A configuration error: shown like every engine message, and the process fails.
int fail(const wchar_t* message) {
    ShowMessageBoxN(message, L"");
    return 1;
}

// Reads the five Settings attributes; returns 0 or the exit code of a configuration error.
int readSettings(LaunchSettings& settings) {
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    const std::string prefix = std::strstr(cwd, "Dlls") ? "../" : "";
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file((prefix + "Config/Config.xml").c_str());
    if (result.status == pugi::status_file_not_found) {
        std::fprintf(stderr,
                     "qlplay: no Config/Config.xml in %s: start qlplay in the game folder or give "
                     "--game DIR (qlplay --help)\n",
                     cwd);
        return fail(L"Config.xml file not found. cur-directory:");
    }

    const pugi::xml_node node = doc.child("Tessary").child("Settings");
    const std::string title = node.attribute("NovelTitle").as_string();
    const std::string script = node.attribute("InitialScript").as_string();
    settings.width = toDimension(node.attribute("Width").as_string());
    settings.height = toDimension(node.attribute("Height").as_string());
    const std::string mode = node.attribute("ApplicationSize").as_string();
    settings.recordLastPlay =
        std::string(doc.child("Tessary").child("GameSettings").attribute("recordLastPlay").as_string()) ==
        "on";
    if (!decodeUtf8(title, settings.title)) return fail(L"Config.xml NovelTitle is not valid UTF-8");
    if (!decodeUtf8(script, settings.initialScript))
        return fail(L"Config.xml InitialScript is not valid UTF-8");

    if (mode == "Window")
        settings.windowMode = 1;
    else if (mode == "FullScreen")
        settings.windowMode = 0;
    else if (mode == "FullWindow")
        settings.windowMode = 2;
    else
        return fail(L"NovleConfig.xml ApplicationSize incorrect");
    return 0;
}

bool hasConfig(const std::string& folder) {
    return access((folder + "Config/Config.xml").c_str(), F_OK) == 0;
}

// A shipped game is started from a menu, a file manager or a terminal anywhere: when the current folder is
// not a game folder but the folder of this program is, that one is the game.
void enterOwnFolderIfNoGameHere() {
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    if (hasConfig(std::strstr(cwd, "Dlls") ? "../" : "")) return;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    std::string folder(exe, static_cast<size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    if (hasConfig(folder) && chdir(folder.c_str()) != 0)
        std::fprintf(stderr, "qlplay: cannot enter the game folder %s: %s\n", folder.c_str(),
                     std::strerror(errno));
}

std::string narrowAscii(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Plays the recording's updates (at its pace, or as fast as frames are drawn) and reports how it ended.
int runReplay(bool started) {
    while (started && getReplayStatus() == 2 && !getGameOver() && !qlplay::stopRequested()) {
        UpdateRenderWindow();
        if (const int ms = replayMsUntilNextUpdate(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    const int status = getReplayStatus();
    char message[1024];
    fillReplayMessage(message, sizeof message);
    // The engine writes the read lines and global data as it closes: into the replay's own folder, which
    // goes with the replay's end, never into the player's.
    DestroyRenderWindow();
    finishPlayRecording();
    if (!started) return qlplay::kExitError;
    if (status == 4 || status == 5) {
        std::fprintf(stderr, "qlplay: %s\n", message);
        return qlplay::kExitDiverged;
    }
    std::fputs("qlplay: the replay matched its recording\n", stdout);
    return qlplay::kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qlplay;
    Arguments args;
    if (!parseArguments(argc, argv, args)) return kExitUsage;
    if (args.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (args.version) {
        std::printf("qlplay %s\n", narrowAscii(getDLLVersion()).c_str());
        return kExitOk;
    }
    if (!args.newDir.empty()) return runNewGame(args);
    if (!args.gameDir.empty() && chdir(args.gameDir.c_str()) != 0) {
        std::fprintf(stderr, "qlplay: cannot enter the game folder %s: %s\n", args.gameDir.c_str(),
                     std::strerror(errno));
        return kExitUsage;
    }
    if (args.gameDir.empty()) enterOwnFolderIfNoGameHere();
    if (args.check || args.commands) {
        // Author tools: nothing is shown, so nobody would close a message box.
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        return args.check ? qlplay::runCheck(args) : qlplay::runCommandList();
    }
    if (args.autoplay) {
        // Nobody is there to close a message box: errors go to standard error and are reported at the end.
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        std::wstring shots;
        if (!decodeUtf8(args.shotsDir, shots)) {
            std::fputs("qlplay: the --shots folder name is not valid UTF-8\n", stderr);
            return 1;
        }
        setAutoplay(shots.c_str());
        setAutoplayStrict(args.strict);
    }
    // Before anything is written: a second copy would otherwise start by truncating the first one's log.
    if (claimGameData(args.allowSecond ? 1 : 0) == 0) {
        std::fputs("qlplay: another copy of this game is already running; close it first, or start this one "
                   "with --allow-second\n",
                   stderr);
        return kExitSecondCopy;
    }
    installStopHandlers();
    SetupBugTrapExceptionHandler();

    LaunchSettings settings;
    if (const int code = readSettings(settings)) return code;
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        fail(L"Quillane cannot open its window: no display: DISPLAY is not set (start an X server or run "
             L"under xvfb-run)");
        return kExitNoDisplay;
    }

    const bool replaying = !args.replayFile.empty();
    if (!args.recordFile.empty() &&
        !startPlayRecording(args.recordFile.c_str(), args.shotsDir.c_str(), settings.width, settings.height))
        return kExitError;
    // A player's bug report carries the play that went wrong; without the file the game plays all the same.
    if (args.recordFile.empty() && !replaying && !args.autoplay && settings.recordLastPlay)
        startPlayRecording(nullptr, nullptr, settings.width, settings.height);
    if (replaying && !startPlayReplay(args.replayFile.c_str(), args.shotsDir.c_str(),
                                      args.expectShotsDir.c_str(), args.replayMaxSpeed))
        return kExitDiverged;

    const QlNativeWindow window =
        CreateRenderWindow(nullptr, 0, settings.width, settings.height, settings.title.c_str(),
                           settings.initialScript.c_str(), L"", L"application", settings.windowMode);
    // The engine has said what went wrong; a game that never started is not a success. Without a window for
    // a size the engine accepts, the display was the fault.
    const bool started = isEngineFunctional();
    if (!started && window == 0 && sizeSupported(settings)) return kExitNoDisplay;
    if (args.autoplay) return runAutoplay(args, started);
    if (replaying) return runReplay(started);
    // Between updates the launcher waits for the window's events or the engine's next frame, whichever
    // comes first, rather than polling: a game waiting for a click then costs almost no processor time.
    while (!getGameOver() && !stopRequested()) {
        UpdateRenderWindow();
        waitRenderWindowEvents(100);
    }
    finishPlayRecording();
    DestroyRenderWindow();
    return started ? kExitOk : kExitError;
}
