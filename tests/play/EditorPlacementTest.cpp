// The editor's placement of a new image in edit mode: the image follows the mouse, the wheel scales it and
// a click places it and reports the choice to the editor.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <memory>

#include "../script/ScriptFixture.h"
#include "entities/Sprite.h"
#include "play/Play.h"

using qltest::ScriptFixture;

TEST_F(ScriptFixture, EditModeMousePlacesTheEditorsImage) {
    makeGame();
    sf::Image pixels;
    pixels.create(4, 4, sf::Color::Red);
    qltest::fs::create_directories(m_dir / "Images");
    ASSERT_TRUE(pixels.saveToFile((m_dir / "Images/placing.png").string()));
    start(L"", false);
    auto sprite = std::make_shared<qle::NSprite>(qle::currentGame(), qle::NTYPE_CG, L"placing", 1);
    // Loading a texture needs a display, so this fails without one.
    ASSERT_TRUE(sprite->pushNewState(0)->loadTexture(qle::currentGame(), L"placing.png"))
        << "needs a display (xvfb-run)";
    ASSERT_NE(sprite->getCurrentSprite(), nullptr);
    vars().editorCG = sprite;

    sf::Event wheel{};
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
    wheel.mouseWheelScroll.delta = -1;
    // A single notch down takes the scale from 1 to 1.1.
    qle::play::UpdateMouse(qle::currentGame(), wheel); // wheel down grows the image
    EXPECT_FLOAT_EQ(sprite->getCurrentSprite()->getScale().x, 1.1f);

    sf::Event move{};
    move.type = sf::Event::MouseMoved;
    move.mouseMove.x = 120;
    move.mouseMove.y = 80;
    // While placing, the image's position is set to the mouse point itself, here 120 by 80.
    qle::play::UpdateMouse(qle::currentGame(), move);
    EXPECT_EQ(sprite->getCurrentSprite()->getPosition(), sf::Vector2f(120, 80));
    // A move sets the selection to state 2 and kind 1. The press below changes kind to 2.
    EXPECT_EQ(vars().entitySelection.state, 2);
    EXPECT_EQ(vars().entitySelection.kind, 1);

    sf::Event press{};
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton.button = sf::Mouse::Left;
    // The left press records the file name and a value for the editor. It clears editorCG, so
    // later mouse events no longer move the image, and it logs the choice.
    qle::play::UpdateMouse(qle::currentGame(), press);
    EXPECT_EQ(vars().entitySelection.kind, 2);
    EXPECT_EQ(vars().entitySelection.value, 110);
    EXPECT_EQ(vars().entitySelection.fileName, L"placing.png");
    EXPECT_EQ(vars().editorCG, nullptr);
    EXPECT_NE(log().find("chosen manipulate entity coordinates"), std::string::npos);
}
