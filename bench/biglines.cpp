// Memory in proportion to a script's lines: games of one long line each, played by `qlplay --autoplay` as a
// child, with the child's peak resident memory (wait4) beside that of the same game with a short line.
//   TweenTargets/N      N images and one looping move naming all N ("move n0, n1, ... 200 100 1000"), a quick
//                       save and a quick load: each target's tween and slot entry keep their own target only
//   VerticalText/N      an N-letter line in a vertical text box
//   HorizontalText/N    the same line in a horizontal box
// Counters: peak_rss_MB, extra_MB (over the same game at the smallest size), bytes_per_item, exit, wall_s.
// Run under xvfb-run when there is no display.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SFML/Graphics/Image.hpp>

#include "QlplayChild.h"

namespace {

using namespace qlbench;
namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class Kind { tween, vertical, horizontal };

std::string script(Kind kind, int n) {
    std::string text;
    if (kind == Kind::tween) {
        std::string names;
        for (int i = 0; i < n; ++i) {
            text += "cg n" + std::to_string(i) + " icon.png " + std::to_string(i % 600) + " 10 1\n";
            names += (i ? ", n" : "n") + std::to_string(i);
        }
        // The load comes back after the save, to the guard: a global variable, which the slot does not hold.
        return text + "loop 1 move " + names +
               " 200 100 1000\nquickSave\nif *loaded == 1 here done\nvar *loaded = 1\nquickLoad\n"
               "bookmark done\nwait 100\n";
    }
    text = "textbox box 10 10 0 600 400 DejaVuSans.ttf 20\nuseTextbox box\n";
    if (kind == Kind::vertical) text += "textDir box vertical\n";
    text += "\"";
    for (int i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text + "\n~wait 100\n";
}

bool makeGame(const fs::path& dir, Kind kind, int n) {
    fs::remove_all(dir);
    for (const char* sub : {"Config", "Scripts", "Images", "Fonts"})
        fs::create_directories(dir / sub);
    std::ofstream(dir / "Config/Config.xml")
        << "<Tessary><Settings NovelTitle=\"Bench\" InitialScript=\"start.txt\" Width=\"640\" Height=\"480\" "
           "ApplicationSize=\"Window\" CommandFile=\"commands.xml\" MsgboxScript=\"\"/><GameSettings "
           "sysTextSpeed=\"5\" sysWaitInputIcon=\"icon.png\" /></Tessary>";
    std::ofstream(dir / "Config/commands.xml")
        << "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option name=\"vertical\" "
           "custom=\"vertical\" /></CmdOptions></Keywords></ScriptStrings>\n";
    std::ofstream(dir / "Scripts/start.txt") << script(kind, n);
    sf::Image icon;
    icon.create(8, 8, sf::Color::White);
    std::error_code error;
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf", fs::copy_options::overwrite_existing, error);
    return !error && icon.saveToFile((dir / "Images/icon.png").string());
}

struct Run {
    int exitCode = -1;
    double peakMB = 0, wallSeconds = 0;
};

Run play(const fs::path& game) {
    ChildOptions options;
    options.args = {"--game", game.string(), "--autoplay", "--max-seconds", "120"};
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
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

void bigLine(benchmark::State& state, Kind kind) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const fs::path game = fs::temp_directory_path() / ("quillane-bench-biglines-" + std::to_string(getpid()));
    if (!makeGame(game, kind, 10)) {
        state.SkipWithError("cannot write the game");
        return;
    }
    const Run small = play(game);
    Run run;
    for (auto _ : state) {
        state.PauseTiming();
        makeGame(game, kind, n);
        state.ResumeTiming();
        run = play(game);
    }
    fs::remove_all(game);
    const double extra = run.peakMB - small.peakMB;
    state.counters["peak_rss_MB"] = run.peakMB;
    state.counters["extra_MB"] = extra;
    state.counters["bytes_per_item"] = extra * 1024.0 * 1024.0 / n;
    state.counters["exit"] = run.exitCode;
    state.counters["wall_s"] = run.wallSeconds;
}

void BM_TweenTargets(benchmark::State& state) {
    bigLine(state, Kind::tween);
}
void BM_VerticalText(benchmark::State& state) {
    bigLine(state, Kind::vertical);
}
void BM_HorizontalText(benchmark::State& state) {
    bigLine(state, Kind::horizontal);
}

} // namespace

BENCHMARK(BM_TweenTargets)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerticalText)->Arg(100000)->Arg(900000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizontalText)->Arg(100000)->Arg(900000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
