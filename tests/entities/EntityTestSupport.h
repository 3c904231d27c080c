#pragma once
// A small engine set up for entity tests: a temporary game folder (Config.xml, command file, solid-colour
// test images), an optional window with the engine's off-screen render texture, a novel state and a main
// parser whose line the test moves. frame() draws the scene into a texture of the test's own, read back
// with copyToImage: no X server round trip, nothing to wait for. Each test runs in its own process, so the
// engine statics start fresh.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "host/Games.h"
#include "TestSupport.h"
#include "play/Play.h"
#include "host/Wiring.h"
#include "entities/Camera.h"
#include "entities/EntityPasses.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace enttest {

inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

#define REQUIRE_DISPLAY()                                                                                    \
    if (!enttest::haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run"

// The engine's millisecond clock, stepped by the test.
struct ManualClock {
    int64_t now = 1000000;
    ManualClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~ManualClock() { qle::platform::setClockForTesting(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

inline void writeSolidPng(const qltest::fs::path& file, unsigned w, unsigned h, sf::Color colour) {
    qltest::fs::create_directories(file.parent_path());
    sf::Image image;
    image.create(w, h, colour);
    image.saveToFile(file.string());
}

// Left half one colour, right half another: shows whether an image is mirrored.
inline void writeSplitPng(const qltest::fs::path& file, unsigned w, unsigned h, sf::Color left,
                          sf::Color right) {
    qltest::fs::create_directories(file.parent_path());
    sf::Image image;
    image.create(w, h, right);
    for (unsigned x = 0; x < w / 2; ++x)
        for (unsigned y = 0; y < h; ++y)
            image.setPixel(x, y, left);
    image.saveToFile(file.string());
}

inline const char* kCommandFile = R"(<?xml version="1.0" encoding="utf-8"?>
<ScriptStrings>
  <DisplayStrings />
  <Commands />
  <Keywords>
    <Types>
      <type name="all" custom="all" /><type name="cg" custom="cg" /><type name="bg" custom="bg" />
      <type name="textbox" custom="textbox" /><type name="sysButton" custom="sysButton" />
      <type name="camera" custom="camera" /><type name="bgm" custom="bgm" />
    </Types>
    <CmdOptions>
      <option name="noCamera" custom="noCam" /><option name="left.right" custom="mirror" />
      <option name="up.down" custom="flip" />
    </CmdOptions>
  </Keywords>
</ScriptStrings>
)";

class TestEngine {
    qle::Game& game = qle::currentGame();

public:
    static constexpr unsigned W = 320, H = 240;

    // gameMode false is the editor's edit mode. Without a window no texture can be made.
    explicit TestEngine(bool gameMode, bool window = true) : m_cwd(m_dir.path()) {
        qltest::writeFile(m_dir / "Config/Config.xml",
                          "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" "
                          "InitialScript=\"start.txt\" /><GameSettings sysBgmVolume=\"100\" /></Tessary>\n");
        qltest::writeFile(m_dir / "Config/commands.xml", kCommandFile);
        if (window) {
            qle::currentGame().pRenderWindow =
                std::make_unique<sf::RenderWindow>(sf::VideoMode(W, H), "entities test");
            qle::currentGame().pRenderWindow->setPosition(sf::Vector2i(0, 0));
            qle::currentGame().pRenderTexture = std::make_unique<sf::RenderTexture>();
            qle::currentGame().pRenderTexture->create(W, H);
            m_scene = std::make_unique<sf::RenderTexture>();
            m_scene->create(W, H);
        }
        qle::play::resetFrameLoop(qle::currentGame()); // frame accounting of an earlier test in this process
        qle::currentGame().SetParserStack(
            std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L""));
        qle::startNovelState(gameMode);
        setLine(1);
    }
    ~TestEngine() {
        qle::currentGame().ClearNovelStates();
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        m_scene.reset();
        qle::currentGame().pRenderTexture.reset();
        qle::currentGame().pRenderWindow.reset();
    }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    const qltest::fs::path& dir() const { return m_dir.path(); }
    void image(const std::string& file, unsigned w, unsigned h, sf::Color c) {
        writeSolidPng(m_dir / ("Images/" + file), w, h, c);
    }
    void setLine(int line) { qle::currentGame().MainParser()->readlineno = line; }
    qle::NovelState& state() { return *qle::currentGame().SysVars(); }
    qle::Scene& registry() { return qle::currentGame().Entities(); }

    // One frame of entity work: updates, then the scene drawn into the test's texture.
    void frame() {
        qle::updateLayeredEntities(qle::currentGame());
        qle::updateCameraEntity(qle::currentGame());
        if (!m_scene) return;
        m_scene->clear(sf::Color::Black);
        qle::drawLayeredEntities(qle::currentGame(), *m_scene);
        m_scene->display();
    }
    // What the last frame() drew.
    sf::Image scene() { return m_scene->getTexture().copyToImage(); }
    // What the engine's own frame loop (qle::currentGame().UpdateEngine) drew last: its off-screen render
    // texture.
    sf::Image engineScene() { return qle::currentGame().pRenderTexture->getTexture().copyToImage(); }

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd;
    std::unique_ptr<sf::RenderTexture> m_scene;
};

} // namespace enttest

namespace enttest {

// An entity of any type with one sprite state of its own; counts the state pushes it receives.
class FakeEntity : public qle::NEntity {
public:
    FakeEntity(qle::NType type, const std::wstring& entityName)
        : qle::NEntity(qle::currentGame(), type, entityName, 0) {}
    void Draw(sf::RenderTarget&, int) override {}
    qle::sSprite* pushNewState(int) override {
        ++pushes;
        return &state;
    }
    qle::sSprite state;
    int pushes = 0;
};

inline qle::EntityPtr named(const std::wstring& entityName) {
    return qle::currentGame().Entities().find(entityName);
}

inline qle::sSprite* spriteOf(const std::wstring& entityName) {
    auto e = named(entityName);
    return e ? e->getCurActiveEntity() : nullptr;
}

// Names of the entities of one layer, in drawing order.
inline std::vector<std::wstring> layerNames(int32_t layerNo) {
    std::vector<std::wstring> names;
    auto& layers = qle::currentGame().Entities().layers();
    auto it = layers.find(layerNo);
    if (it != layers.end())
        for (auto& e : it->second)
            names.push_back(e->getName());
    return names;
}

} // namespace enttest
