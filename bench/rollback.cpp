// Rolling back through the demo game, played in this process on a real window (run under xvfb-run):
//  - every page the demo shows is kept by the frame's page note, timed on its own: what a page costs in time
//    (snapshot_ms_*) and in memory (bytes_per_page_*);
//  - then one step back at a time, down to the first page kept: what a step costs (step_ms_*), applying the
//    page included (the scene rebuilt, two updates without drawing).
// One run reads the demo up to 60 pages (it goes round from its end to its title).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Games.h"
#include "play/Rollback.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> values;
    double mean() const {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0 : sum / static_cast<double>(values.size());
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// The reader goes on: whatever the story waits for (a click, a choice, time) is passed.
void readOn() {
    const auto parser = qle::currentGame().CurParser();
    if (!parser) return;
    parser->setState(qle::PARSE_CONT);
    parser->ReadScript(-1);
}

void BM_RollbackDemo(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const fs::path game = fs::temp_directory_path() / ("quillane-bench-rollback-" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::copy(fs::path(QUILLANE_SOURCE_DIR) / "examples/demo", game, fs::copy_options::recursive);
    fs::create_directories(game / "Fonts");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", game / "Fonts/DejaVuSans.ttf");
    const fs::path old = fs::current_path();
    fs::current_path(game);
    setenv("QUILLANE_MSGBOX", "stderr", 1);
    for (auto _ : state) {
        CreateRenderWindow(nullptr, 0, 800, 600, L"Bench", L"start.txt", L"", L"application", 1);
        for (int i = 0; i < 5; ++i)
            UpdateRenderWindow();
        Figures snapshot, bytes, step;
        for (int page = 0; page < 60 && !getGameOver(); ++page) {
            readOn();
            const size_t before = qle::play::keptPages(qle::currentGame()),
                         bytesBefore = qle::play::keptBytes(qle::currentGame());
            const auto start = Clock::now();
            qle::play::notePage(qle::currentGame(), false);
            const double ms = msSince(start);
            if (qle::play::keptPages(qle::currentGame()) > before) {
                snapshot.values.push_back(ms);
                bytes.values.push_back(
                    static_cast<double>(qle::play::keptBytes(qle::currentGame()) - bytesBefore));
            }
            UpdateRenderWindow();
        }
        const size_t kept = qle::play::keptPages(qle::currentGame());
        for (;;) {
            const auto start = Clock::now();
            if (!qle::play::rollbackPages(qle::currentGame(), 1)) break;
            step.values.push_back(msSince(start));
        }
        state.counters["pages_kept"] = static_cast<double>(kept);
        state.counters["snapshot_ms_mean"] = snapshot.mean();
        state.counters["snapshot_ms_max"] = snapshot.max();
        state.counters["bytes_per_page_mean"] = bytes.mean();
        state.counters["bytes_per_page_max"] = bytes.max();
        state.counters["steps_back"] = static_cast<double>(step.values.size());
        state.counters["step_ms_mean"] = step.mean();
        state.counters["step_ms_max"] = step.max();
        DestroyRenderWindow();
    }
    fs::current_path(old);
    fs::remove_all(game);
}
BENCHMARK(BM_RollbackDemo)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
