// Two games side by side in one process: each with its own window, script, scene, variables, timers and frame
// loop, their frames interleaved. Nothing one game does may show in the other.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <string>

#include "host/Games.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// One game folder (the working directory is the process's), holding a red and a blue background.
class GameFolder {
public:
    GameFolder() : m_cwd((setenv("QUILLANE_MSGBOX", "stderr", 1), m_dir.path())) {
        const fs::path dir = m_dir.path();
        qltest::writeFile(dir / "Config/Config.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Two\" "
                          "InitialScript=\"a.txt\" Width=\"160\" Height=\"120\" ApplicationSize=\"Window\" />"
                          "<GameSettings /></Tessary>\n");
        fs::create_directories(dir / "Images");
        for (const auto& [name, colour] :
             {std::pair{"red.png", sf::Color::Red}, {"blue.png", sf::Color::Blue}}) {
            sf::Image image;
            image.create(160, 120, colour);
            EXPECT_TRUE(image.saveToFile((dir / "Images" / name).string()));
        }
    }

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd;
};

// Each script names itself, shows its colour, and sets a variable from a timer while it waits for a click.
std::wstring scriptOf(const std::wstring& who, const std::wstring& picture, int timerMs) {
    return L"var who = '" + who + L"'\nbg " + picture + L"\ntimer tick " + std::to_wstring(timerMs) +
           L" var ticked = '" + who + L"'\nwait\n";
}

// A clock the test moves: both games see the same time, and frames are let through by their pacing.
struct SteppedClock {
    int64_t now = 9'000'000;
    SteppedClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~SteppedClock() { qle::platform::setClockForTesting({}); }
};

// Starts game as the exports start the current one, then hands the host back its first game.
void start(qle::Game& game, const wchar_t* title, const wchar_t* script, const std::wstring& text) {
    qle::setCurrentGame(game);
    CreateRenderWindow(nullptr, 0, 160, 120, title, script, text.c_str(), L"application", 1);
    qle::restoreFirstGame();
}

std::wstring variable(qle::Game& game, const wchar_t* name) {
    const auto& variables = game.SysVars()->variables;
    const auto found = variables.find(name);
    return found == variables.end() ? L"(none)" : found->second;
}

sf::Color centre(qle::Game& game) {
    const sf::Image image = game.pRenderTexture->getTexture().copyToImage();
    return image.getPixel(80, 60);
}

TEST(TwoGames, PlaySideBySideWithInterleavedFramesAndNothingCrosses) {
    GameFolder folder;
    SteppedClock clock;
    qle::Game& first = qle::currentGame();
    qle::Game second;
    start(first, L"First game", L"a.txt", scriptOf(L"a", L"red.png", 60));
    start(second, L"Second game", L"b.txt", scriptOf(L"b", L"blue.png", 200));
    ASSERT_EQ(&qle::currentGame(), &first);
    ASSERT_TRUE(first.SysVars() && second.SysVars());
    ASSERT_NE(first.pRenderWindow.get(), second.pRenderWindow.get());

    // Interleaved frames; the first game's timer fires well before the second's.
    for (int frame = 0; frame < 8; ++frame) {
        clock.now += 20;
        qle::play::UpdateEngine(first, true, true);
        qle::play::UpdateEngine(second, true, true);
    }
    EXPECT_EQ(variable(first, L"ticked"), L"a");
    EXPECT_EQ(variable(second, L"ticked"), L"(none)") << "the first game's timer set the second's variable";
    for (int frame = 0; frame < 10; ++frame) {
        clock.now += 20;
        qle::play::UpdateEngine(second, true, true);
        qle::play::UpdateEngine(first, true, true);
    }

    EXPECT_EQ(variable(first, L"who"), L"a");
    EXPECT_EQ(variable(second, L"who"), L"b");
    EXPECT_EQ(variable(second, L"ticked"), L"b");
    EXPECT_EQ(first.MainParser()->scriptName, L"a.txt");
    EXPECT_EQ(second.MainParser()->scriptName, L"b.txt");
    EXPECT_EQ(first.MainParser()->readlineno, second.MainParser()->readlineno) << "both wait at their click";
    // Each scene has its own background entity, drawn into its own window's texture.
    EXPECT_EQ(centre(first), sf::Color::Red);
    EXPECT_EQ(centre(second), sf::Color::Blue);
    // Each frame loop counts only its own frames: frames of the first alone leave the second's count as it
    // was.
    const int64_t firstBefore = qle::play::frameStats(first).framesPresented;
    const int64_t secondBefore = qle::play::frameStats(second).framesPresented;
    EXPECT_GT(secondBefore, 0);
    for (int frame = 0; frame < 5; ++frame) {
        clock.now += 20;
        first.PostTask([] {}); // a task marks the scene changed: the frame presents
        qle::play::UpdateEngine(first, true, true);
    }
    EXPECT_EQ(qle::play::frameStats(first).framesPresented, firstBefore + 5);
    EXPECT_EQ(qle::play::frameStats(second).framesPresented, secondBefore);

    // Closing the second game leaves the first playing.
    qle::setCurrentGame(second);
    DestroyRenderWindow();
    qle::restoreFirstGame();
    EXPECT_FALSE(second.SysVars());
    clock.now += 20;
    qle::play::UpdateEngine(first, true, true);
    EXPECT_EQ(centre(first), sf::Color::Red);
    EXPECT_EQ(variable(first, L"who"), L"a");
    DestroyRenderWindow();
}

} // namespace
