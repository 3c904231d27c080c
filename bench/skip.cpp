// Reading fast and long scripts, measured on a real window (run under xvfb-run when there is no display):
//  - SkipReadPages: skip mode (textProgress 2, skip only read text) through 10,000 one-line pages that the
//    read tracker already knows, from the first page to the end of the script, driven like qlplay (one
//    update, then a 1 ms sleep);
//  - LongScript: qlplay with a 100,000-line script next to the same game with a one-line script: resident
//    memory at the first frame (the difference is what the script costs) and the time to that frame;
//  - AutoplayLines: qlplay --autoplay (no screenshots) through 1,000 dialogue lines never read before.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <SFML/Graphics/Image.hpp>

#include "host/Games.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"

#include "QlplayChild.h"

namespace {

using namespace qlbench;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBox = "textbox box 10 10 0 780 580 DejaVuSans.ttf 20\nuseTextbox box\ntextAutoWait on\n";

// CPU time of the calling thread (the game's): apart from the other threads (the log writer, the software
// renderer's), and steadier than wall time on a busy machine.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

// An 800 x 600 game with a text box and a wait icon; settings go into GameSettings.
fs::path makeGame(const std::string& name, const std::string& script, const std::string& settings) {
    const fs::path dir =
        fs::temp_directory_path() / ("quillane-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Config");
    fs::create_directories(dir / "Scripts");
    fs::create_directories(dir / "Fonts");
    fs::create_directories(dir / "SaveData");
    std::ofstream(dir / "Config/Config.xml")
        << "<Tessary><Settings NovelTitle=\"Bench\" InitialScript=\"start.txt\" Width=\"800\" Height=\"600\" "
           "ApplicationSize=\"Window\"/><GameSettings sysWaitInputIcon=\"icon.png\" "
        << settings << "/></Tessary>";
    std::ofstream(dir / "Scripts/start.txt") << script;
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
    fs::create_directories(dir / "Images");
    sf::Image icon;
    icon.create(8, 8, sf::Color::White);
    icon.saveToFile((dir / "Images/icon.png").string());
    return dir;
}

// n dialogue lines of about 60 characters each.
std::string dialogue(int n) {
    std::string text;
    text.reserve(static_cast<size_t>(n) * 64);
    for (int i = 1; i <= n; ++i)
        text += "\"Line " + std::to_string(i) + ": the reader goes on through a long, quiet evening.\n";
    return text;
}

void BM_SkipReadPages(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    constexpr int kPages = 10000;
    const std::string head = std::string(kBox) + "textProgress 2\n";
    const int lines = 3 + 1 + kPages;
    const fs::path game = makeGame("skip-pages", head + dialogue(kPages), "sysTextSkipMethod=\"1\"");
    const fs::path old = fs::current_path();
    fs::current_path(game);
    setenv("QUILLANE_MSGBOX", "stderr", 1);
    bool reachedEnd = true;
    for (auto _ : state) {
        // Every line was read in an earlier play.
        std::ofstream(game / "SaveData/global0.xml") << "<?xml version=\"1.0\"?>\n<ReadTracker><Script "
                                                        "name=\"start.txt\"><start-end start=\"1\" end=\""
                                                     << lines << "\"/></Script></ReadTracker>\n";
        CreateRenderWindow(nullptr, 0, 800, 600, L"Bench", L"start.txt", L"", L"application", 1);
        const auto begin = Clock::now();
        const auto limit = begin + std::chrono::seconds(20);
        const std::clock_t cpuBegin = std::clock();
        const double threadBegin = threadCpuSeconds();
        bool ended = false;
        while (!getGameOver() && Clock::now() < limit) {
            UpdateRenderWindow();
            if ((ended = qle::currentGame().MainParser()->isAtEnd())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        state.counters["cpu_s"] =
            static_cast<double>(std::clock() - cpuBegin) / static_cast<double>(CLOCKS_PER_SEC);
        state.counters["game_thread_cpu_s"] = threadCpuSeconds() - threadBegin;
        state.counters["line_reached"] = qle::currentGame().MainParser()->readlineno;
        DestroyRenderWindow();
        if (!ended) {
            reachedEnd = false;
            break;
        }
    }
    if (!reachedEnd) state.SkipWithError("skip did not reach the end of the script within 20 s");
    fs::current_path(old);
    fs::remove_all(game);
}
BENCHMARK(BM_SkipReadPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct FirstFrame {
    double seconds = 0;
    double rssAnonMB = 0;
    bool ok = false;
};

FirstFrame firstFrame(const fs::path& game) {
    FirstFrame f;
    const auto begin = Clock::now();
    Child child = startQlplay(game, {{}, {}, {}, true, true});
    f.ok = waitForText(child, "first frame presented", 20000);
    f.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    f.rssAnonMB = residentMB(child.pid, "RssAnon"); // the process's own memory, without mapped libraries
    stop(child);
    return f;
}

void BM_LongScript(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const std::string head = std::string(kBox) + "\"Waiting for a click.\n";
    const fs::path shortGame = makeGame("short-script", head, "");
    const fs::path longGame = makeGame("long-script", head + dialogue(100000 - 4), "");
    double shortMB = 0, longMB = 0, shortSeconds = 0, longSeconds = 0;
    for (auto _ : state) {
        const FirstFrame s = firstFrame(shortGame);
        const FirstFrame l = firstFrame(longGame);
        if (!s.ok || !l.ok) {
            state.SkipWithError("qlplay presented no frame");
            break;
        }
        shortMB += s.rssAnonMB;
        longMB += l.rssAnonMB;
        shortSeconds += s.seconds;
        longSeconds += l.seconds;
        state.SetIterationTime(l.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rss_anon_MB_1_line"] = shortMB / n;
    state.counters["rss_anon_MB_100k_lines"] = longMB / n;
    state.counters["extra_MB"] = (longMB - shortMB) / n;
    state.counters["first_frame_s_1_line"] = shortSeconds / n;
    state.counters["first_frame_s_100k_lines"] = longSeconds / n;
    state.counters["script_MB_on_disk"] =
        static_cast<double>(fs::file_size(longGame / "Scripts/start.txt")) / (1024.0 * 1024.0);
    fs::remove_all(shortGame);
    fs::remove_all(longGame);
}
BENCHMARK(BM_LongScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoplayLines(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    // The fastest settings for auto reading: no flow, no wait after a line.
    const fs::path game = makeGame("autoplay-lines", std::string(kBox) + dialogue(1000),
                                   "sysTextSpeed=\"0\" sysAutoWait=\"0\"");
    for (auto _ : state) {
        fs::remove_all(game / "SaveData");
        fs::create_directories(game / "SaveData");
        const auto begin = Clock::now();
        Child child = startQlplay(game, {{"--autoplay"}, {}, {}, false, true});
        // Drain the log until qlplay exits.
        char buf[4096];
        while (read(child.err, buf, sizeof buf) > 0) {
        }
        int status = 0;
        waitpid(child.pid, &status, 0);
        close(child.err);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qlplay --autoplay failed");
            break;
        }
    }
    fs::remove_all(game);
}
BENCHMARK(BM_AutoplayLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
