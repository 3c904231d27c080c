// The script check of qlplay --check on a generated game of 100,000 lines in 100 scripts: dialogue, text
// blocks, comments, images, fonts, jumps within and between scripts, calls and variables. Reading the
// files, the vocabulary and the resource index are part of every run, as they are for an author.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quillane/Engine.h"

namespace {

namespace fs = std::filesystem;
constexpr int kScripts = 100;
constexpr int kLinesPerScript = 1000;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Twenty-one lines repeated: a bookmark, commands that name files and targets, music (its header probed), a
// text block closed by '~' (its letters looked up in the box's font).
std::string generateScript(int index) {
    const std::string next = "s" + std::to_string((index + 1) % kScripts) + ".txt";
    std::string text;
    for (int block = 0; block < kLinesPerScript / 20; ++block) {
        const std::string b = std::to_string(block);
        text += "bookmark b" + b + "\n// scene " + b + " of script " + std::to_string(index) + "\n";
        text += "bg img" + std::to_string(block % 50) + ".png\n";
        text += "cg mina img" + std::to_string((block + 1) % 50) + ".png 80 70 2\n";
        text += "textbox box 50 440 6 700 140 f.ttf 22\nuseTextbox box\ntextColour box #F0F0F0\n";
        text += "var count += 1\nif count >= 3 here b0\n";
        text += "\"Mina: The park is quiet tonight, isn't it? {{count}}\n";
        text += "-\"I could stay here until the lights go out.\n";
        text += "\"Ren: Then let's stay.\n";
        text += "~textSpeed 30\n.wait 300\ntextAutoWait on // remark after a command\n";
        text += "keyTrigger space jump b" + b + "\n";
        text += "jump b" + b + "\n";
        text += "script " + next + " b" + b + "\n";
        text += "timer t 500 jump b0\n";
        text += "layer mina 3\n";
        text += "bgm theme.ogg\n";
    }
    return text;
}

struct Game {
    fs::path dir = fs::temp_directory_path() / ("ql_bench_check_" + std::to_string(getpid()));
    Game() {
        write(dir / "Config/Config.xml", "<?xml version=\"1.0\"?>\n<Tessary><Settings NovelTitle=\"Bench\" "
                                         "InitialScript=\"s0.txt\" Width=\"800\" Height=\"600\" "
                                         "ApplicationSize=\"Window\" /></Tessary>\n");
        for (int i = 0; i < kScripts; ++i)
            write(dir / "Scripts" / ("s" + std::to_string(i) + ".txt"), generateScript(i));
        for (int i = 0; i < 50; ++i)
            write(dir / "Images" / ("img" + std::to_string(i) + ".png"), "png");
        // A real font when there is one, so that every dialogue letter is looked up in it.
        const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::error_code ec;
        if (!fs::exists(dejavu) || !fs::copy_file(dejavu, dir / "Fonts/f.ttf", ec))
            write(dir / "Fonts/f.ttf", "ttf");
        write(dir / "BGM/theme.ogg",
              std::string("OggS") + std::string(24, '\0') + "\x01vorbis" + std::string(30, '\0'));
        fs::current_path(dir);
    }
    ~Game() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
};

void countFinding(const wchar_t*, void* user) {
    ++*static_cast<int*>(user);
}

void BM_CheckGame100kLines(benchmark::State& state) {
    static Game game;
    int findings = 0;
    int errors = 0;
    for (auto _ : state) {
        findings = 0;
        errors = checkGameScripts(0, &countFinding, &findings);
        benchmark::DoNotOptimize(errors);
    }
    if (errors != 0) state.SkipWithError("the generated game should have no errors");
    state.counters["findings"] = findings;
    state.counters["lines"] = kScripts * (kLinesPerScript / 20) * 21;
}
BENCHMARK(BM_CheckGame100kLines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
