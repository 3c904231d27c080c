// Cost of one focus move over a menu of 50 buttons (a 10 x 5 grid) and 5 sliders: gathering the buttons and
// sliders that can take input, ordering them for reading, finding the next one (Tab) or the nearest one
// below (Down), and switching the looks of the one left and the one reached.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "host/Games.h"
#include "commands/CmdHandlers.h"
#include "host/Wiring.h"
#include "play/Focus.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
constexpr unsigned kWidth = 1280, kHeight = 720;

// Sets up a temporary game folder as the working directory, a render window, a parser stack and a
// novel state, then adds 50 buttons and 5 sliders as focus targets.
class Menu {
public:
    Menu() {
        m_dir = fs::temp_directory_path() / ("quillane-bench-focus-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "Images");
        fs::create_directories(m_dir / "Config");
        std::ofstream(m_dir / "Config/Config.xml")
            << "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" /><GameSettings "
               "sysTextSpeed=\"40\" /></Tessary>\n";
        std::ofstream(m_dir / "Config/commands.xml") << "<?xml version=\"1.0\"?>\n<ScriptStrings />\n";
        writePng("n.png", sf::Color(40, 40, 120));
        writePng("t.png", sf::Color(90, 90, 200));
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        qle::currentGame().pRenderWindow =
            std::make_unique<sf::RenderWindow>(sf::VideoMode(kWidth, kHeight), "bench");
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L""));
        qle::startNovelState(true);
        // Buttons fill 10 columns spaced 120 px apart and 5 rows spaced 70 px apart. For example,
        // i = 23 gives x = 20 + 3*120 = 380 and y = 20 + 2*70 = 160.
        for (int i = 0; i < 50; ++i)
            qle::CmdHandlers::ExecuteButton(qle::currentGame(),
                                            {L"button", L"b" + std::to_wstring(i), L"n.png", L"t.png",
                                             std::to_wstring(20 + (i % 10) * 120),
                                             std::to_wstring(20 + (i / 10) * 70), L"5", L"jump", L"x"},
                                            false, L"");
        // The sliders sit at y = 400 to 600, below the last button row at y = 300, so Down has
        // rows to move through.
        for (int i = 0; i < 5; ++i)
            qle::CmdHandlers::ExecuteTrackbar(qle::currentGame(), {L"trackbar", L"s" + std::to_wstring(i),
                                                                   L"100", std::to_wstring(400 + i * 50),
                                                                   L"5", L"300", L"textSpeed", L"n.png"});
    }
    // Undoes the set-up, dropping the focus before the novel states are cleared. The working
    // directory is restored before the folder is removed.
    ~Menu() {
        qle::play::forgetFocus(qle::currentGame());
        qle::currentGame().ClearNovelStates();
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        qle::currentGame().pRenderWindow.reset();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    void writePng(const std::string& file, sf::Color c) {
        sf::Image image;
        // Both button looks are solid 100x50 images that differ only in colour.
        image.create(100, 50, c);
        image.saveToFile((m_dir / "Images" / file).string());
    }
    fs::path m_dir, m_oldCwd;
};

// The DISPLAY check comes first, because building the Menu opens a window.
void focusMoves(benchmark::State& state, qle::play::FocusMove move) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        state.SkipWithError("needs an X display: run under xvfb-run");
        return;
    }
    Menu menu;
    // 55 candidates means all 50 buttons and all 5 sliders; fewer would make the timing cover a
    // smaller menu.
    if (qle::play::focusCandidates(qle::currentGame(), *qle::currentGame().SysVars()).size() != 55) {
        state.SkipWithError("the menu's 50 buttons and 5 sliders did not all take the focus");
        return;
    }
    // The focus is not reset between iterations, so each move starts from wherever the previous
    // one left it. DoNotOptimize keeps the result from being discarded.
    for (auto _ : state)
        benchmark::DoNotOptimize(qle::play::moveFocus(qle::currentGame(), move));
}

void BM_FocusNext(benchmark::State& state) {
    focusMoves(state, qle::play::FocusMove::next);
}
void BM_FocusDown(benchmark::State& state) {
    focusMoves(state, qle::play::FocusMove::down);
}
// Each benchmark builds and tears down its own Menu, so neither one sees the other's focus.
BENCHMARK(BM_FocusNext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FocusDown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
