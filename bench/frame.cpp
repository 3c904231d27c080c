// The frame and start-up, measured on a real window (run under xvfb-run when there is no display):
//  - SkippedUpdate: CPU cost of one UpdateEngine call with an empty scene when pacing skips the frame;
//  - StartToFirstFrame: from starting qlplay to its first presented frame (and the CPU that took), with its
//    resident memory then, for an empty game and for the tiny game, beside a bare SFML window (the floor);
//  - IdleGame: CPU that qlplay uses while its game waits for a click.
#include <benchmark/benchmark.h>

#include <fcntl.h>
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
#include <thread>

#include "host/Games.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "quillane/Engine.h"
#include "services/Game.h"

#include "QlplayChild.h"
#include "TinyGame.h"

namespace {

using namespace qlbench;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A game whose first script waits for the player at once.
fs::path makeGame(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("quillane-bench-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(dir / "Config");
    fs::create_directories(dir / "Scripts");
    std::ofstream(dir / "Config/Config.xml")
        << "<Tessary><Settings NovelTitle=\"Bench\" InitialScript=\"start.txt\" Width=\"800\" Height=\"600\" "
           "ApplicationSize=\"Window\"/><GameSettings/></Tessary>";
    std::ofstream(dir / "Scripts/start.txt") << "\n";
    return dir;
}

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

void BM_SkippedUpdate(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const fs::path game = makeGame("skip");
    const fs::path old = fs::current_path();
    fs::current_path(game);
    setenv("QUILLANE_MSGBOX", "stderr", 1);
    // A clock that stands still: after the first call every update falls inside the current frame slot.
    qle::platform::setClockForTesting([] { return int64_t{1'000'000}; });
    CreateRenderWindow(nullptr, 0, 800, 600, L"Bench", L"start.txt", L"", L"application", 1);
    qle::play::UpdateEngine(qle::currentGame(), true, true);
    const int64_t framesBefore = qle::play::frameStats(qle::currentGame()).framesPresented;
    for (auto _ : state)
        qle::play::UpdateEngine(qle::currentGame(), true, true);
    if (qle::play::frameStats(qle::currentGame()).framesPresented != framesBefore)
        state.SkipWithError("a frame was drawn");
    DestroyRenderWindow();
    qle::platform::setClockForTesting({});
    fs::current_path(old);
    fs::remove_all(game);
}
BENCHMARK(BM_SkippedUpdate);

// Arguments: 0 the empty game, 1 the tiny game (background, text box, a line of dialogue); the references
// (bench/reference/BareWindow.cpp): 2 an SFML window cleared and presented once, 3 the same showing one
// picture through a render texture. What any program pays before the engine does anything.
void BM_StartToFirstFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const int kind = static_cast<int>(state.range(0));
    fs::path game = makeGame("start");
    if (kind == 1 && !makeTinyGame(game, true)) {
        state.SkipWithError("could not write the tiny game (needs fonts-dejavu-core)");
        return;
    }
    ChildOptions options;
    if (kind >= 2) options.program = std::string(QUILLANE_BIN_DIR) + "/bench_reference_bare_window";
    if (kind == 3) options.args = {"picture"};
    double rss = 0, anon = 0, cpu = 0;
    Resident memory;
    for (auto _ : state) {
        const auto begin = Clock::now();
        Child child = startQlplay(game, options);
        const bool presented = waitForText(child, "first frame presented", 10000);
        const auto elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        rss = residentMB(child.pid, "VmRSS");
        anon = residentMB(child.pid, "RssAnon");
        memory = residentMB(child.pid);
        cpu += cpuSeconds(child.pid); // CPU the start-up took, which a busy machine does not stretch
        stop(child);
        if (!presented) {
            state.SkipWithError("no frame was presented");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    state.counters["rss_MB"] = rss;
    state.counters["rss_anon_MB"] = anon;
    state.counters["rss_without_gl_driver_MB"] = memory.total - memory.driver;
    state.counters["cpu_ms_to_first_frame"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    fs::remove_all(game);
}
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("empty0_tiny1_barewindow2_barepicture3")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_IdleGame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const fs::path game = makeGame("idle");
    double share = 0;
    for (auto _ : state) {
        Child child = startQlplay(game, {});
        if (!waitForText(child, "first frame presented", 10000)) {
            stop(child);
            state.SkipWithError("qlplay presented no frame");
            break;
        }
        share = idleCpuShare(child, std::chrono::seconds(3));
        stop(child);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100.0;
    fs::remove_all(game);
}
BENCHMARK(BM_IdleGame)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
