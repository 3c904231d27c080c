// The demo played to its end by `qlplay --autoplay --shots` on a machine without a sound device
// (ALSOFT_DRIVERS=nodevice: the game plays silently) beside the same run with OpenAL's null output (sound
// mixed and thrown away). A fresh copy of the demo for every run, so both read it for the first time.
// Counters per run: processor time (user + system, all threads), peak resident memory, wall time, the
// size of debug.txt and the exit code. Run under xvfb-run when there is no display.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QlplayChild.h"

namespace {

using namespace qlbench;
namespace fs = std::filesystem;

struct Run {
    int exitCode = -1;
    double cpuSeconds = 0, peakMB = 0, wallSeconds = 0, logKB = 0;
};

bool prepareDemo(const fs::path& game) {
    fs::remove_all(game);
    const std::string command =
        "/bin/bash '" QUILLANE_SOURCE_DIR "/examples/demo/prepare.sh' '" + game.string() + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

// Plays the demo once, its standard error drained until it ends; rusage of that child alone (wait4).
Run playDemo(const fs::path& game, const char* driver) {
    ChildOptions options;
    options.args = {"--autoplay", "--shots", (game / "shots").string(), "--max-seconds", "120"};
    options.setEnv = {std::string("ALSOFT_DRIVERS=") + driver};
    options.logToStderr = false;
    options.quietStdout = true;
    const auto begin = std::chrono::steady_clock::now();
    Child child = startQlplay(game, options);
    char buf[4096];
    while (read(child.err, buf, sizeof buf) > 0) {
    }
    close(child.err);
    int status = 0;
    rusage usage{};
    wait4(child.pid, &status, 0, &usage);
    Run run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ec;
    run.logKB = static_cast<double>(fs::file_size(game / "debug.txt", ec)) / 1024.0;
    return run;
}

void report(benchmark::State& state, const char* prefix, const Run& run) {
    const std::string p(prefix);
    state.counters[p + "_cpu_s"] = run.cpuSeconds;
    state.counters[p + "_peak_rss_MB"] = run.peakMB;
    state.counters[p + "_wall_s"] = run.wallSeconds;
    state.counters[p + "_debug_txt_KB"] = run.logKB;
    state.counters[p + "_exit"] = run.exitCode;
}

void BM_DemoWithoutSoundDevice(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const fs::path game = fs::temp_directory_path() / ("quillane-bench-nosound-" + std::to_string(getpid()));
    for (auto _ : state) {
        Run runs[2];
        const char* drivers[2] = {"nodevice", "null"};
        for (int i = 0; i < 2; ++i) {
            if (!prepareDemo(game)) {
                state.SkipWithError("examples/demo/prepare.sh failed");
                return;
            }
            runs[i] = playDemo(game, drivers[i]);
        }
        report(state, "nodevice", runs[0]);
        report(state, "null", runs[1]);
        state.counters["peak_rss_nodevice_over_null"] =
            runs[1].peakMB > 0 ? runs[0].peakMB / runs[1].peakMB : 0;
    }
    fs::remove_all(game);
}
BENCHMARK(BM_DemoWithoutSoundDevice)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
