// Script reading without rendering: dispatching a long generated script line by line (logging on), and
// jumping to bookmarks near its start and near its end, which must cost about the same.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "host/Games.h"
#include "host/Wiring.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLines = 100000;

// Dialogue, comments, commands and a bookmark every 10 lines (bookmark bN sits on line 10 * N).
std::wstring generateScript() {
    static const wchar_t* const pattern[9] = {
        L"\"Mina: The park is quiet tonight, isn't it?",
        L"-\"I could stay here until the lights go out.",
        L"// the next line speeds the text up",
        L"textSpeed 30",
        L"var score += 1",
        L"\"Ren: Then let's stay.",
        L"textAutoWait on // remark after a command",
        L"wait",
        L"keyTrigger space",
    };
    std::wstring text;
    for (int line = 1; line <= kLines; ++line) {
        if (line % 10 == 0)
            text += L"bookmark b" + std::to_wstring(line / 10);
        else
            text += pattern[(line % 10) - 1];
        text += L'\n';
    }
    return text;
}

// A game folder with a configuration, a novel state in edit mode (every line is read, none waits) and the
// log on; built once for the whole program.
struct Game {
    Game() {
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        dir = fs::temp_directory_path() / ("ql_bench_parser_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Config");
        std::ofstream(dir / "Config/Config.xml")
            << "<Tessary><Settings InitialScript=\"main.txt\" CommandFile=\"commands.xml\" /></Tessary>\n";
        std::ofstream(dir / "Config/commands.xml") << "<ScriptStrings />\n";
        fs::current_path(dir);
        qle::startNovelState(false);
        qle::currentGame().SysVars()->loggingEnabled = true;
        text = generateScript();
    }
    ~Game() {
        qle::currentGame().SetParserStack(nullptr);
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::wstring text;
};

std::unique_ptr<Game> g_game;

Game& game() {
    if (!g_game) g_game = std::make_unique<Game>();
    return *g_game;
}

void BM_DispatchScript(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) {
        state.PauseTiming();
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"main.txt", g.text));
        state.ResumeTiming();
        qle::currentGame().MainParser()->ReadScript(-1);
        benchmark::DoNotOptimize(qle::currentGame().MainParser()->readlineno);
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(kLines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DispatchScript)->Unit(benchmark::kMillisecond)->UseRealTime();

double secondsPerJump(qle::Parser& parser, const std::wstring& bookmark, int jumps) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < jumps; ++i)
        benchmark::DoNotOptimize(parser.GotoBookmark(bookmark));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / jumps;
}

// Jumps to the bookmark on line 10 and to the one on line 99,990, alternating, and reports both costs and
// their ratio from the same run.
void BM_BookmarkJumpNearStartVsNearEnd(benchmark::State& state) {
    Game& g = game();
    qle::currentGame().SetParserStack(
        std::make_unique<qle::NParser>(qle::currentGame(), L"main.txt", g.text));
    qle::Parser& parser = *qle::currentGame().MainParser();
    double nearStart = 0, nearEnd = 0;
    for (auto _ : state) {
        nearStart += secondsPerJump(parser, L"b1", 100);
        nearEnd += secondsPerJump(parser, L"b9999", 100);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["line10_us"] = nearStart / n * 1e6;
    state.counters["line99990_us"] = nearEnd / n * 1e6;
    state.counters["ratio"] = nearEnd / nearStart;
}
BENCHMARK(BM_BookmarkJumpNearStartVsNearEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_game.reset(); // while the engine's log and registry still exist
    return 0;
}
