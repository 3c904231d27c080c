// Window modes: the letterbox of FullWindow mode, computed and on a real window the size of the test screen.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/Play.h"
#include "services/Game.h"

namespace {

void expectRect(const sf::FloatRect& r, float left, float top, float width, float height) {
    EXPECT_NEAR(r.left, left, 1e-5f);
    EXPECT_NEAR(r.top, top, 1e-5f);
    EXPECT_NEAR(r.width, width, 1e-5f);
    EXPECT_NEAR(r.height, height, 1e-5f);
}

TEST(WindowMode, LetterboxKeepsTheAspectRatioCentred) {
    struct Case {
        float desktopW, desktopH, w, h, left, top, width, height;
    };
    const Case cases[] = {
        {1920, 1080, 800, 600, 0.125f, 0, 0.75f, 1},          // bars left and right
        {1280, 720, 800, 600, 0.125f, 0, 0.75f, 1},           // same shape, other desktop
        {1280, 1024, 1280, 720, 0, 0.1484375f, 1, 0.703125f}, // bars top and bottom
        {1920, 1080, 1280, 720, 0, 0, 1, 1},                  // same aspect: whole screen
        {1920, 1080, 0, 600, 0, 0, 1, 1},                     // nonsense size: whole screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.desktopW << "x" << c.desktopH);
        const sf::FloatRect r = qle::play::letterboxViewport(c.desktopW, c.desktopH, c.w, c.h);
        expectRect(r, c.left, c.top, c.width, c.height);
        // The picture keeps its shape on screen.
        if (c.w > 0) {
            EXPECT_NEAR(r.width * c.desktopW / (r.height * c.desktopH), c.w / c.h, 1e-3f);
        }
    }
}

TEST(WindowMode, FullWindowCoversTheScreenAndLetterboxesTheView) {
    qltest::GameFixture game;
    game.start(2, 800, 600);
    ASSERT_TRUE(qle::currentGame().pRenderWindow);
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(desktop.width, desktop.height));
    ASSERT_EQ(desktop.width, 1280u) << "run under xvfb-run -s \"-screen 0 1280x720x24\"";
    ASSERT_EQ(desktop.height, 720u);
    const sf::View& view = qle::currentGame().pRenderWindow->getView();
    EXPECT_EQ(view.getSize(), sf::Vector2f(800, 600));
    expectRect(view.getViewport(), 0.125f, 0, 0.75f, 1);
    ASSERT_TRUE(qle::currentGame().pRenderTexture);
    EXPECT_EQ(qle::currentGame().pRenderTexture->getSize(), sf::Vector2u(800, 600))
        << "the scene keeps its logical size";
    EXPECT_EQ(qle::currentGame().SysVars()->windowMode, 2);

    // Back to a normal window of the logical size, title kept.
    qle::play::SetWindowMode(qle::currentGame(), 1, 0, 0);
    EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(800, 600));
    expectRect(qle::currentGame().pRenderWindow->getView().getViewport(), 0, 0, 1, 1);
    EXPECT_EQ(qle::currentGame().SysVars()->windowMode, 1);
}

} // namespace
