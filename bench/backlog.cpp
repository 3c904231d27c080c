// Cost of adding dialogue lines to a long backlog. 5,000 short lines go into a backlog whose text box wraps
// at 600 pixels; the time of the first 100 and of the last 100 additions is reported, with their ratio
// (the cost per line must not grow with the backlog's length), and the heap growth per line.
// Needs a display (fonts are measured through the graphics library): run under xvfb-run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "host/Games.h"
#include "host/Wiring.h"
#include "commands/CmdHandlers.h"
#include "entities/Backlog.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
// Only the first and the last kSample additions are timed one by one; the 4,800 lines between them
// (100 to 4899) just fill the backlog, so that the last sample is taken when it already holds
// 4,900 lines.
constexpr int kLines = 5000;
constexpr int kSample = 100;

// Builds a minimal game in a temporary folder, makes that folder the working directory, opens a
// 640x480 window and render texture on the shared currentGame(), and then runs the textbox and
// backlogConfig commands as a script would. The destructor tears this shared state down again and
// restores the old working directory before it removes the folder.
class Game {
public:
    Game() {
        m_dir = fs::temp_directory_path() / ("quillane-bench-backlog-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "Config");
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir / "Fonts/latin.ttf",
                      fs::copy_options::overwrite_existing);
        std::ofstream(m_dir / "Config/Config.xml")
            << "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" "
               "InitialScript=\"start.txt\" "
               "/><GameSettings /></Tessary>\n";
        std::ofstream(m_dir / "Config/commands.xml")
            << "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords /></ScriptStrings>\n";
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        qle::currentGame().pRenderWindow =
            std::make_unique<sf::RenderWindow>(sf::VideoMode(640, 480), "bench");
        qle::currentGame().pRenderTexture = std::make_unique<sf::RenderTexture>();
        qle::currentGame().pRenderTexture->create(640, 480);
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L""));
        qle::startNovelState(true);
        // The text box is named "log" so that the backlogConfig call below attaches the backlog to
        // it. Its 600 sets the wrap width that the lines are measured against.
        qle::CmdHandlers::ExecuteTextarea(qle::currentGame(), {L"textbox", L"log", L"20", L"20", L"1", L"600",
                                                               L"400", L"latin.ttf", L"20"});
        qle::CmdHandlers::ExecuteBacklogConfig(qle::currentGame(),
                                               {L"backlogConfig", L"log", L"none.png", L"0", L"0", L"0"});
        // Stays null when no backlog entity was made; the benchmark checks this before it uses it.
        backlog = qle::backlogEntity(qle::currentGame());
    }
    ~Game() {
        qle::currentGame().ClearNovelStates();
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        qle::currentGame().pRenderTexture.reset();
        qle::currentGame().pRenderWindow.reset();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    qle::NBacklog* backlog = nullptr;

private:
    fs::path m_dir, m_oldCwd;
};

std::wstring lineText(int i) {
    return L"Line " + std::to_wstring(i) + L": a short line of dialogue.";
}

// Pushes lines from up to, but not including, to. Returns the elapsed wall time in microseconds,
// e.g. (0, 100) times the first 100 additions.
double pushRange(qle::NBacklog& backlog, int from, int to) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = from; i < to; ++i)
        backlog.pushNewLine(lineText(i), true);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_BacklogFiveThousandLines(benchmark::State& state) {
    Game game;
    // Without a backlog bound to a text box, nothing would be measured.
    if (!game.backlog || !game.backlog->attachedTextbox()) {
        state.SkipWithError("backlog not configured");
        return;
    }
    double first = 0, last = 0, bytesPerLine = 0;
    for (auto _ : state) {
        // Emptied at each of the 3 iterations, so every pass starts from an empty backlog.
        game.backlog->clear();
        // uordblks is the count of bytes that malloc currently has in use.
        const size_t heapBefore = mallinfo2().uordblks;
        first = pushRange(*game.backlog, 0, kSample);
        pushRange(*game.backlog, kSample, kLines - kSample);
        last = pushRange(*game.backlog, kLines - kSample, kLines);
        const size_t heapAfter = mallinfo2().uordblks;
        // The subtraction is done in doubles, so a shrinking heap gives a negative figure rather
        // than wrapping around. For example, 2,000,000 bytes of growth / 5000 lines = 400 bytes
        // per line.
        bytesPerLine = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / kLines;
        benchmark::DoNotOptimize(game.backlog->lines().size());
    }
    // The counters hold the figures from the last iteration only.
    state.counters["first100_us"] = first;
    state.counters["last100_us"] = last;
    // Avoids dividing by zero when the first sample measured no time.
    state.counters["last_over_first"] = first > 0 ? last / first : 0;
    state.counters["heap_bytes_per_line"] = bytesPerLine;
    state.counters["backlog_lines"] = static_cast<double>(game.backlog->lines().size());
}
BENCHMARK(BM_BacklogFiveThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
