// The tiny game waiting for a click, measured on a real window (run under xvfb-run when there is no
// display). The game: an 800x600 background, a text box, one line of dialogue, then a wait for a click.
//  - TinyGameIdle/blinking: CPU that qlplay uses (percent of one core) while the wait icon blinks;
//  - TinyGameIdle/still: the same game without a wait icon, so nothing on the screen moves;
//  - TinyGameIdle/forced: the blinking game with QUILLANE_REDRAW=always (a frame drawn every frame slot);
//  - TinyGameMemory: resident memory once the line is shown, whole and without the mappings of the OpenGL
//    driver (libLLVM, the software rasteriser and other DRI drivers, libGL*), which are the same for any
//    game; the anonymous part of the latter (without the pages of shared libraries read from their files);
//    and the time from start to the first presented frame.
// QUILLANE_BENCH_QLPLAY names another qlplay to measure (see QlplayChild.h).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <SFML/Graphics/Image.hpp>

#include "QlplayChild.h"
#include "TinyGame.h"

namespace {

using namespace qlbench;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// QUILLANE_REDRAW=always draws every frame slot; without it the engine draws only what changed.
ChildOptions redrawOptions(bool forceRedraw) {
    ChildOptions options;
    if (forceRedraw)
        options.setEnv = {"QUILLANE_REDRAW=always"};
    else
        options.unsetEnv = {"QUILLANE_REDRAW"};
    return options;
}

// Waits until the game's debug.txt (where the whole log goes) holds text, keeping standard error drained.
bool waitForLogFile(const Child& child, const fs::path& game, const std::string& text, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        std::ifstream log(game / "debug.txt");
        const std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (all.find(text) != std::string::npos) return true;
        char buf[4096];
        pollfd fd{child.err, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(child.err, buf, sizeof buf) <= 0) return false;
    }
    return false;
}

bool ready(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return false;
    }
    if (!fs::exists(kFont)) {
        state.SkipWithError("needs fonts-dejavu-core");
        return false;
    }
    return true;
}

fs::path gameDir(const char* name) {
    return fs::temp_directory_path() /
           ("quillane-bench-idle-" + std::string(name) + "-" + std::to_string(getpid()));
}

// range(0): 0 blinking, 1 still, 2 forced redraw with the icon blinking.
void BM_TinyGameIdle(benchmark::State& state) {
    if (!ready(state)) return;
    const int kind = static_cast<int>(state.range(0));
    const fs::path game = gameDir("cpu");
    if (!makeTinyGame(game, kind != 1)) {
        state.SkipWithError("cannot write the game");
        return;
    }
    double share = 0;
    for (auto _ : state) {
        Child child = startQlplay(game, redrawOptions(kind == 2));
        if (!waitForText(child, "first frame presented", 10000) ||
            !waitForLogFile(child, game, "TEXT FLOW FINISHED", 10000)) {
            stop(child);
            state.SkipWithError("qlplay did not show the line");
            break;
        }
        share = idleCpuShare(child, std::chrono::seconds(5));
        stop(child);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100.0;
    fs::remove_all(game);
}
BENCHMARK(BM_TinyGameIdle)
    ->ArgName("blinking0_still1_forced2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_TinyGameMemory(benchmark::State& state) {
    if (!ready(state)) return;
    const fs::path game = gameDir("memory");
    if (!makeTinyGame(game, true)) {
        state.SkipWithError("cannot write the game");
        return;
    }
    Resident memory;
    double firstFrame = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        Child child = startQlplay(game, redrawOptions(false));
        const bool presented = waitForText(child, "first frame presented", 10000);
        firstFrame += std::chrono::duration<double>(Clock::now() - begin).count();
        const bool shown = presented && waitForLogFile(child, game, "TEXT FLOW FINISHED", 10000);
        drain(child, std::chrono::milliseconds(300));
        memory = residentMB(child.pid);
        stop(child);
        if (!shown) {
            state.SkipWithError("qlplay did not show the line");
            break;
        }
    }
    state.counters["rss_MB"] = memory.total;
    state.counters["rss_without_gl_driver_MB"] = memory.total - memory.driver;
    state.counters["anon_without_gl_driver_MB"] = memory.anon - memory.driverAnon;
    state.counters["start_to_first_frame_s"] = firstFrame / static_cast<double>(state.iterations());
    fs::remove_all(game);
}
BENCHMARK(BM_TinyGameMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
