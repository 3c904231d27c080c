// Recording a play and replaying it:
//  - RecordUpdate: the game thread's cost of recording one update that carries two events (a mouse move
//    and a click), in process, the bytes the recording grows by per event and the share of a core it takes
//    at the busiest update rate;
//  - DemoReplay: the demo played through to its end with real X input (xdotool clicks every 600 ms) under
//    --record, then replayed with --speed max: how much faster than the recorded time the replay ran,
//    and how many updates a second that play had.
#include <benchmark/benchmark.h>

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

#include <SFML/Window/Event.hpp>

#include "play/Replay.h"

#include "QlplayChild.h"
#include "host/Games.h"

namespace {

using namespace qlbench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The demo played to its end takes a minute or two of clicks; a play that has not ended by then is stopped.
constexpr int kMaxPlaySeconds = 300;
// Updates a second while text flows or a picture moves (the frame pacing's ceiling): the recording's
// share of a core is its cost per update at this rate.
constexpr double kBusyUpdatesPerSecond = 71;

void BM_RecordUpdate(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / ("quillane-bench-record-" + std::to_string(getpid()));
    std::string error;
    if (!qle::play::replay::startRecording(file.string(), "", 800, 600, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sf::Event move{}, press{};
    move.type = sf::Event::MouseMoved;
    press.type = sf::Event::MouseButtonPressed;
    int64_t events = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        move.mouseMove.x = static_cast<int>(events % 800);
        move.mouseMove.y = 300;
        press.mouseButton.x = move.mouseMove.x;
        qle::play::replay::beginUpdate();
        qle::play::replay::noteEvent(move);
        qle::play::replay::noteEvent(press);
        qle::play::replay::endUpdate(qle::currentGame());
        events += 2;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    qle::play::replay::finish();
    std::error_code ec;
    const auto bytes = static_cast<double>(fs::file_size(file, ec));
    fs::remove(file, ec);
    state.counters["bytes_per_event"] = bytes / static_cast<double>(std::max<int64_t>(events, 1));
    state.counters["core_pct_at_71_updates_per_s"] =
        100.0 * kBusyUpdatesPerSecond * seconds /
        static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_RecordUpdate)->Unit(benchmark::kMicrosecond);

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Sum of the recording's clock steps: the time the recorded play took, in seconds.
double recordedSeconds(const fs::path& file, int64_t& updates, int64_t& events) {
    std::ifstream in(file);
    std::string line;
    int64_t ms = 0;
    updates = events = 0;
    while (std::getline(in, line)) {
        if (line.rfind("e ", 0) == 0) ++events;
        if (line.rfind("u ", 0) != 0) continue;
        std::istringstream steps(line.substr(2));
        for (int64_t step; steps >> step; ++updates)
            ms += step;
    }
    return static_cast<double>(ms) / 1000.0;
}

// The number of the last line of a script (the demo's ending waits there).
int lastLineOf(const fs::path& script) {
    std::ifstream in(script);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Whether the recording has a checkpoint "w N LINE HASH DRAWN start.txt" at the line in lineWords.
bool reachedWait(const std::string& file, const std::string& lineWords) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("w ", 0) != 0 || line.size() < 10 ||
            line.compare(line.size() - 10, 10, " start.txt") != 0)
            continue;
        const size_t first = line.find(' ', 2);
        if (first != std::string::npos && line.compare(first, lineWords.size(), lineWords) == 0) return true;
    }
    return false;
}

void BM_DemoReplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || access("/usr/bin/xdotool", X_OK) != 0) {
        state.SkipWithError("needs a display and xdotool: run under xvfb-run");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("quillane-bench-replay-" + std::to_string(getpid()));
    const fs::path game = dir / "demo";
    if (!run(std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh " + game.string() +
             " >/dev/null")) {
        state.SkipWithError("the demo could not be prepared");
        return;
    }
    const fs::path file = dir / "demo.qlrec";
    double recorded = 0, replaySeconds = 0;
    bool playedToTheEnd = false;
    int64_t updates = 0, events = 0;
    for (auto _ : state) {
        ChildOptions options;
        options.args = {"--record", file.string()};
        options.logToStderr = false;
        Child child = startQlplay(game, options);
        const auto end = Clock::now() + std::chrono::seconds(kMaxPlaySeconds);
        run("xdotool search --sync --name 'A Walk in the Park' >/dev/null 2>&1");
        // The story's last line of text left for its final wait, as the recording (written through as it
        // goes) notes it: a checkpoint is written as its wait is left, so the final wait itself is noted only
        // when the play ends.
        const std::string endWait = " " + std::to_string(lastLineOf(game / "Scripts/start.txt") - 1) + " ";
        while (Clock::now() < end && !(playedToTheEnd = reachedWait(file.string() + ".part", endWait))) {
            // Below the choice buttons and the menu: each click reads on (the choice picks itself).
            run("xdotool search --name 'A Walk in the Park' mousemove --window %1 400 560 click 1 >/dev/null "
                "2>&1");
            drain(child, std::chrono::milliseconds(600));
        }
        drain(child, std::chrono::milliseconds(1000)); // the last page seen a moment
        kill(child.pid, SIGTERM); // a stop by signal ends the play as closing the window does
        waitpid(child.pid, nullptr, 0);
        close(child.err);
        recorded = recordedSeconds(file, updates, events);

        options.args = {"--replay", file.string(), "--speed", "max"};
        const auto start = Clock::now();
        Child replay = startQlplay(game, options);
        drain(replay, std::chrono::seconds(120));
        int status = 0;
        waitpid(replay.pid, &status, 0);
        close(replay.err);
        replaySeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the replay did not match");
    }
    state.counters["recorded_s"] = recorded;
    state.counters["replay_s"] = replaySeconds;
    state.counters["times_faster"] = replaySeconds > 0 ? recorded / replaySeconds : 0;
    state.counters["updates_per_s"] = recorded > 0 ? static_cast<double>(updates) / recorded : 0;
    state.counters["events"] = static_cast<double>(events);
    state.counters["played_to_the_end"] = playedToTheEnd ? 1 : 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_DemoReplay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
