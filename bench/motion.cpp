// Motion and transitions, on a real window (run under xvfb-run when there is no display):
//  - Frame/plain and Frame/mask: one drawn frame (update, the scene into the render texture, onto the
//    window, presented) of a demo-sized scene (800 x 600: a background and two figures), without and with a
//    running mask transition over it; the ratio of the two is the transition's cost;
//  - Move50: one move command on 50 targets, as the script runs it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/Games.h"
#include "commands/CmdHandlers.h"
#include "entities/Entity.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "quillane/Engine.h"
#include "script/Parser.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace {

namespace fs = std::filesystem;

void writePng(const fs::path& file, unsigned w, unsigned h, bool gradient, sf::Color colour) {
    sf::Image image;
    image.create(w, h, colour);
    if (gradient)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned y = 0; y < h; ++y) {
                const auto m = static_cast<sf::Uint8>((x + y) * 255 / (w + h));
                image.setPixel(x, y, sf::Color(m, m, m));
            }
    image.saveToFile(file.string());
}

struct Game {
    fs::path dir;
    fs::path old = fs::current_path();
    int64_t now = 1'000'000;

    Game(const std::string& name, const std::string& script) {
        dir = fs::temp_directory_path() / ("quillane-bench-" + name + "-" + std::to_string(getpid()));
        fs::create_directories(dir / "Config");
        fs::create_directories(dir / "Scripts");
        fs::create_directories(dir / "Images");
        std::ofstream(dir / "Config/Config.xml")
            << "<Tessary><Settings NovelTitle=\"Bench\" InitialScript=\"start.txt\" Width=\"800\" "
               "Height=\"600\" ApplicationSize=\"Window\"/><GameSettings/></Tessary>";
        std::ofstream(dir / "Scripts/start.txt") << script;
        writePng(dir / "Images/bg.png", 800, 600, false, sf::Color(40, 90, 160));
        writePng(dir / "Images/figure.png", 260, 420, false, sf::Color(230, 180, 150));
        writePng(dir / "Images/small.png", 40, 30, false, sf::Color(200, 30, 30));
        writePng(dir / "Images/mask.png", 800, 600, true, sf::Color::Black);
        fs::current_path(dir);
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        // Every update is a drawn frame: the clock moves past the pacing slot each call.
        qle::platform::setClockForTesting([this] { return now; });
        CreateRenderWindow(nullptr, 0, 800, 600, L"Bench", L"start.txt", L"", L"application", 1);
        frame();
        frame();
    }
    ~Game() {
        DestroyRenderWindow();
        qle::platform::setClockForTesting({});
        fs::current_path(old);
        fs::remove_all(dir);
    }
    void frame() {
        now += 15;
        qle::play::UpdateEngine(qle::currentGame(), true, false);
    }
};

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

void BM_Frame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const bool mask = state.range(0) != 0;
    Game game("frame", "bg bg.png\ncg a figure.png 80 70 2\ncg b figure.png 420 70 2\nwait\n");
    if (mask) {
        qle::NovelState& vars = *qle::currentGame().SysVars();
        vars.maskImage = L"mask.png";
        vars.maskDuration = 2'000'000'000; // runs for the whole measurement
        vars.maskRestart = true;
        vars.maskFadeIn = false;
    }
    // Both draw every frame: the engine otherwise draws a still scene once and then skips its frames, and the
    // ratio would compare a skipped frame with a drawn one.
    qle::redraw::setMode(qle::redraw::Mode::always);
    const int64_t before = qle::play::frameStats(qle::currentGame()).framesPresented;
    for (auto _ : state)
        game.frame();
    qle::redraw::setMode(qle::redraw::Mode::onChange);
    // The update that opens a new second only counts it: nearly every update draws.
    state.counters["drawn"] = double(qle::play::frameStats(qle::currentGame()).framesPresented - before) /
                              double(state.iterations());
    if (mask && qle::currentGame().SysVars()->maskImage.empty()) state.SkipWithError("the transition ended");
    state.SetLabel(mask ? "mask transition" : "plain");
}
// Mesa draws on threads of its own: the whole process's CPU time counts.
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Move50(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    std::string script;
    std::wstring line = L"move";
    for (int i = 0; i < 50; ++i) {
        script += "cg s" + std::to_string(i) + " small.png " + std::to_string(i * 10) + " 10 1\n";
        line += L" s" + std::to_wstring(i) + (i < 49 ? L"," : L"");
    }
    line += L" 300 200 1000";
    Game game("move", script + "wait\n");
    const auto parser = qle::currentGame().MainParser();
    const std::vector<std::wstring> tokens = qle::NHelper::tokenize(line);
    for (auto _ : state) {
        std::vector<std::wstring> copy = tokens;
        parser->ParseTokens(line, copy, false);
        state.PauseTiming(); // a fresh start for the next command: no tweens piling up
        for (auto& [layer, list] : qle::currentGame().Entities().layers())
            for (const qle::EntityPtr& e : list)
                e->tweens.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Move50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
