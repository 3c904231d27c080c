// Frame cost of the entity passes: one background and N character images, each moved by an endless
// back-and-forth tween, updated and drawn into the off-screen render texture. Three views of the same frame:
// the update pass alone; update plus the draw calls (the engine's work and the driver's per-call set-up and
// binning; the rasterising runs untimed after each frame), also with every image clipped away so that no
// pixel work is left; and the whole frame including the render texture's display and glFinish.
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
#include <SFML/OpenGL.hpp>

#include "host/Games.h"
#include "host/Wiring.h"
#include "commands/CmdHandlers.h"
#include "entities/Camera.h"
#include "entities/EntityPasses.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
constexpr unsigned kWidth = 1280, kHeight = 720;

// A game folder with a background and a few character images, and an engine with N images on screen.
class Scene {
public:
    explicit Scene(int images) {
        m_dir = fs::temp_directory_path() / ("quillane-bench-entities-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "Images");
        fs::create_directories(m_dir / "Config");
        writeText("Config/Config.xml",
                  "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" "
                  "InitialScript=\"start.txt\" /><GameSettings /></Tessary>\n");
        writeText("Config/commands.xml",
                  "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords /></ScriptStrings>\n");
        writePng("bg.png", kWidth, kHeight, sf::Color(60, 60, 90));
        for (int i = 0; i < 5; ++i)
            writePng("c" + std::to_string(i) + ".png", 96, 192, sf::Color(200, 40 * i, 90));
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);

        qle::currentGame().pRenderWindow =
            std::make_unique<sf::RenderWindow>(sf::VideoMode(kWidth, kHeight), "bench");
        qle::currentGame().pRenderTexture = std::make_unique<sf::RenderTexture>();
        qle::currentGame().pRenderTexture->create(kWidth, kHeight);
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L""));
        qle::startNovelState(true);
        if (!qle::currentGame().Entities().pCamera)
            qle::currentGame().Entities().pCamera = std::make_shared<qle::NCamera>(qle::currentGame());

        qle::CmdHandlers::ExecuteBg(qle::currentGame(), {L"bg", L"bg.png"});
        for (int i = 0; i < images; ++i) {
            const std::wstring entityName = L"c" + std::to_wstring(i);
            const int x = (i * 37) % 1180, y = (i * 53) % 520;
            qle::CmdHandlers::ExecuteCG(qle::currentGame(),
                                        {L"cg", entityName, L"c" + std::to_wstring(i % 5) + L".png",
                                         std::to_wstring(x), std::to_wstring(y), std::to_wstring(1 + i % 3)});
            qle::Tween sway(qle::TWEEN_MOVE, 0, static_cast<double>(qle::platform::nowMs()), 2000, false);
            sway.setInitVals({float(x), float(y)}, true);
            sway.setDestVals({float(x + 60), float(y + 20)});
            sway.setLoopMode(2);
            qle::currentGame().Entities().find(entityName)->addTween(sway);
        }
    }
    ~Scene() {
        qle::currentGame().ClearNovelStates();
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        qle::currentGame().pRenderTexture.reset();
        qle::currentGame().pRenderWindow.reset();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    void writeText(const std::string& file, const std::string& text) { std::ofstream(m_dir / file) << text; }
    void writePng(const std::string& file, unsigned w, unsigned h, sf::Color c) {
        sf::Image image;
        image.create(w, h, c);
        image.saveToFile((m_dir / "Images" / file).string());
    }
    fs::path m_dir, m_oldCwd;
};

void update() {
    qle::updateLayeredEntities(qle::currentGame());
    qle::updateCameraEntity(qle::currentGame());
}

void draw() {
    qle::currentGame().pRenderTexture->clear();
    qle::drawLayeredEntities(qle::currentGame(), *qle::currentGame().pRenderTexture);
}

bool haveDisplay(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return true;
    state.SkipWithError("needs an X display: run under xvfb-run");
    return false;
}

void BM_UpdatePass(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        update();
    state.SetComplexityN(state.range(0));
}

// Update and draw calls of one frame; the driver rasterises the frame outside the timing, so every frame
// starts with an empty queue. With offScreen the camera is moved far off the scene: every image is clipped
// before the driver rasterises it, so what remains is the engine's work plus the per-call cost of SFML and
// the driver.
void runUpdateAndDrawCalls(benchmark::State& state, bool offScreen) {
    if (!haveDisplay(state)) return;
    Scene scene(static_cast<int>(state.range(0)));
    if (offScreen) qle::currentGame().Entities().pCamera->getCurActiveEntity()->move(100000.f, 0.f);
    for (auto _ : state) {
        update();
        draw();
        state.PauseTiming();
        qle::currentGame().pRenderTexture->display();
        glFinish();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_UpdateAndDrawCalls(benchmark::State& state) {
    runUpdateAndDrawCalls(state, false);
}
void BM_UpdateAndDrawCallsNoFill(benchmark::State& state) {
    runUpdateAndDrawCalls(state, true);
}

void BM_WholeFrameWithDriver(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        update();
        draw();
        qle::currentGame().pRenderTexture->display();
        glFinish();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_UpdatePass)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_UpdateAndDrawCalls)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_UpdateAndDrawCallsNoFill)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_WholeFrameWithDriver)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
