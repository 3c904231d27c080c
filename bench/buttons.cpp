// Cost of one mouse move over a menu: 50 buttons (10 of them ignoreTrans, tested against their alpha) and
// 5 sliders. Each iteration puts the pointer somewhere else (untimed) and runs the hover pass the frame
// runs (hit tests, look switching), which includes one query of the pointer position from the X server.
// The counter "readbacks" is the number of texture read-backs per move after the first pass: it must be 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include "host/Games.h"
#include "commands/CmdHandlers.h"
#include "entities/AlphaMask.h"
#include "host/Wiring.h"
#include "play/Input.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace {

namespace fs = std::filesystem;
// The window is large enough for the 10x5 grid of buttons and for every pointer position in the
// timed loop.
constexpr unsigned kWidth = 1280, kHeight = 720;

// Writes three 100x50 images and a config that declares the ignoreTrans option. It then opens the
// window on currentGame(), starts a novel state, and creates 50 buttons and 5 trackbars through
// the same handlers that script commands use.
class Menu {
public:
    Menu() {
        m_dir = fs::temp_directory_path() / ("quillane-bench-buttons-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "Images");
        fs::create_directories(m_dir / "Config");
        std::ofstream(m_dir / "Config/Config.xml")
            << "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" /><GameSettings "
               "sysTextSpeed=\"40\" /></Tessary>\n";
        std::ofstream(m_dir / "Config/commands.xml")
            << "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option name=\"ignoreTrans\" "
               "custom=\"ignoreTrans\" /></CmdOptions></Keywords></ScriptStrings>\n";
        writePng("n.png", sf::Color(40, 40, 120, 255), false);
        writePng("t.png", sf::Color(90, 90, 200, 255), false);
        writePng("round.png", sf::Color(200, 90, 90, 255), true);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        qle::currentGame().pRenderWindow =
            std::make_unique<sf::RenderWindow>(sf::VideoMode(kWidth, kHeight), "bench");
        qle::currentGame().pRenderWindow->setPosition({0, 0});
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L""));
        qle::startNovelState(true);
        // Grid of 10 columns and 5 rows: x = 20 + (i % 10) * 120 and y = 20 + (i / 10) * 70. For
        // example, i = 37 is placed at (860, 230). Each i divisible by 5 gets round.png with
        // ignoreTrans, which makes 10 alpha-tested buttons.
        for (int i = 0; i < 50; ++i) {
            const std::wstring x = std::to_wstring(20 + (i % 10) * 120),
                               y = std::to_wstring(20 + (i / 10) * 70);
            const std::wstring n = L"b" + std::to_wstring(i);
            if (i % 5 == 0)
                run({L"button", n, L"round.png", L"t.png", x, y, L"5", L"ignoreTrans", L"jump", L"x"});
            else
                run({L"button", n, L"n.png", L"t.png", x, y, L"5", L"jump", L"x"});
        }
        // Five trackbars, s0 to s4, all bound to textSpeed; the fourth token steps from 400 to 600
        // in steps of 50.
        for (int i = 0; i < 5; ++i)
            qle::CmdHandlers::ExecuteTrackbar(qle::currentGame(), {L"trackbar", L"s" + std::to_wstring(i),
                                                                   L"100", std::to_wstring(400 + i * 50),
                                                                   L"5", L"300", L"textSpeed", L"round.png"});
    }
    ~Menu() {
        qle::currentGame().ClearNovelStates();
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        qle::currentGame().pRenderWindow.reset();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    static void run(const qle::CmdHandlers::Tokens& t) {
        qle::CmdHandlers::ExecuteButton(qle::currentGame(), t, false, L"");
    }
    // With round set, each pixel outside the ellipse with half-axes of 50 and 25 becomes
    // transparent. The corner (0,0) gives 1 + 1 = 2 > 1, so it turns transparent, while the centre
    // (50,25) gives 0 and stays opaque.
    void writePng(const std::string& file, sf::Color c, bool round) {
        sf::Image image;
        image.create(100, 50, c);
        if (round)
            for (unsigned y = 0; y < 50; ++y)
                for (unsigned x = 0; x < 100; ++x)
                    if ((x - 50.0) * (x - 50.0) / 2500 + (y - 25.0) * (y - 25.0) / 625 > 1)
                        image.setPixel(x, y, sf::Color::Transparent);
        image.saveToFile((m_dir / "Images" / file).string());
    }
    fs::path m_dir, m_oldCwd;
};

void BM_MouseMoveOverMenu(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        state.SkipWithError("needs an X display: run under xvfb-run");
        return;
    }
    Menu menu;
    sf::RenderWindow& window = *qle::currentGame().pRenderWindow;
    // Two passes over every button position first, so every ignoreTrans texture (normal and touched look)
    // has been read once.
    for (int i = 0; i < 100; ++i) {
        // (70 + col*120, 45 + row*70) is the centre of each button, since 20 + 50 and 20 + 25 are
        // half of the 100x50 image. The value i % 50 / 10 runs over rows 0 to 4 twice.
        sf::Mouse::setPosition({70 + (i % 10) * 120, 45 + (i % 50 / 10) * 70}, window);
        qle::play::checkButtonsAtMouse(qle::currentGame(), 1, L"left.click");
    }
    // Read-backs taken during warm-up are left out of the counter.
    const long before = qle::alphaMaskReadbacks();
    int i = 0;
    for (auto _ : state) {
        // Moving the pointer is kept out of the timed part.
        state.PauseTiming();
        ++i;
        // x stays within 30 to 1249 and y within 30 to 689, both inside 1280x720. For example, i =
        // 40 gives (30 + 1480 % 1220, 30 + 920 % 660) = (290, 290).
        sf::Mouse::setPosition({30 + (i * 37) % 1220, 30 + (i * 23) % 660}, window);
        state.ResumeTiming();
        benchmark::DoNotOptimize(qle::play::checkButtonsAtMouse(qle::currentGame(), 1, L"left.click"));
    }
    // kAvgIterations divides the total by the number of iterations, which makes it read-backs per
    // move.
    state.counters["readbacks"] = benchmark::Counter(static_cast<double>(qle::alphaMaskReadbacks() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MouseMoveOverMenu)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
