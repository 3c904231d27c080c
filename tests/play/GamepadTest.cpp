// The gamepad's map as an author changes it in GameSettings, and the stick's and d-pad's directions: pad
// events handed to the engine's pad input in a game running on the test's display.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Event.hpp>

#include <string>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "entities/Button.h"
#include "play/Focus.h"
#include "play/Play.h"
#include "services/Game.h"

namespace {

sf::Event axis(sf::Joystick::Axis which, float position) {
    sf::Event e{};
    e.type = sf::Event::JoystickMoved;
    e.joystickMove = {0, which, position};
    return e;
}

sf::Event button(unsigned number) {
    sf::Event e{};
    e.type = sf::Event::JoystickButtonPressed;
    e.joystickButton = {0, number};
    return e;
}

void runUpdates(int n) {
    for (int i = 0; i < n; ++i)
        qle::play::UpdateEngine(qle::currentGame(), true, true);
}

bool focused(const wchar_t* name) {
    const qle::ButtonPtr b = qle::getButtonWithName(qle::currentGame(), name);
    return b && qle::play::holdsFocus(*b);
}

// Three buttons in a column; A moved to button 3, the d-pad's vertical axis turned round.
TEST(Gamepad, StickCountsOncePerPushAndButtonsFollowTheirSettings) {
    qltest::GameFixture game;
    qltest::writeFile(game.dir() / "Config/Config.xml",
                      qltest::configXml("NovelTitle=\"Pad\" InitialScript=\"start.txt\" Width=\"320\" "
                                        "Height=\"240\" ApplicationSize=\"Window\"",
                                        "padActivate=\"3\" padDpadInvertY=\"on\""));
    qltest::writeFile(game.dir() / "Scripts/start.txt", "button a red.png 20 20 5 var picked = 1\n"
                                                        "button b red.png 20 90 5 var picked = 2\n"
                                                        "button c red.png 20 160 5 var picked = 3\n"
                                                        "wait\n");
    sf::Image red;
    red.create(100, 40, sf::Color::Red);
    std::filesystem::create_directories(game.dir() / "Images");
    ASSERT_TRUE(red.saveToFile((game.dir() / "Images/red.png").string()));
    game.start();
    runUpdates(10);
    ASSERT_TRUE(qle::getButtonWithName(qle::currentGame(), L"c"));
    using qle::play::UpdateGamepad;

    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 60)); // pushed past half: the first button
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 100));
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 40)); // not let go far enough to count again
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 100));
    EXPECT_TRUE(focused(L"a")) << "a held stick moved the focus more than once";
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 0));
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::Y, 70));
    EXPECT_TRUE(focused(L"b"));
    UpdateGamepad(qle::currentGame(), axis(sf::Joystick::PovY, 100)); // turned round: up
    EXPECT_TRUE(focused(L"a")) << "padDpadInvertY was not followed";

    UpdateGamepad(qle::currentGame(), button(0)); // A's usual button no longer activates
    runUpdates(5);
    EXPECT_EQ(qle::currentGame().SysVars()->variables.count(L"picked"), 0u);
    UpdateGamepad(qle::currentGame(), button(3));
    runUpdates(5);
    EXPECT_EQ(qle::currentGame().SysVars()->variables[L"picked"], L"1");

    // The shoulders turn auto and skip reading on and off.
    UpdateGamepad(qle::currentGame(), button(4));
    EXPECT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::automatic);
    UpdateGamepad(qle::currentGame(), button(5));
    EXPECT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::skip);
    UpdateGamepad(qle::currentGame(), button(5));
    EXPECT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::manual);
}

} // namespace
