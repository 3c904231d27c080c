// Screen transitions through a grey-scale mask, on a real window of a display of the test's own: the
// overlay's pixels, the end steps, and the cases where the transition ends at once.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <string>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/MaskTransition.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "../host/X11Probe.h"

namespace {

struct ManualClock {
    int64_t now = 5'000'000;
    ManualClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~ManualClock() { qle::platform::setClockForTesting({}); }
};

// A white 320 x 240 image, and a mask whose value rises from 0 at the left edge to 255 at the right.
void writeImages(const qltest::fs::path& dir) {
    qltest::fs::create_directories(dir / "Images");
    sf::Image white;
    white.create(320, 240, sf::Color::White);
    white.saveToFile((dir / "Images/white.png").string());
    sf::Image mask;
    mask.create(320, 240);
    for (unsigned x = 0; x < 320; ++x)
        for (unsigned y = 0; y < 240; ++y) {
            const auto m = static_cast<sf::Uint8>(x * 255 / 319);
            mask.setPixel(x, y, sf::Color(m, m, m));
        }
    mask.saveToFile((dir / "Images/mask.png").string());
}

void startGame(qltest::GameFixture& game, const std::string& transition) {
    writeImages(game.dir());
    qltest::writeFile(game.dir() / "Scripts/start.txt",
                      "cg c1 white.png 0 0 1\n" + transition + "\nafter_transition\nwait\n");
    game.start();
}

void presentFrame(ManualClock& clock) {
    const int64_t presented = qle::play::frameStats(qle::currentGame()).framesPresented;
    for (int i = 0; i < 100 && qle::play::frameStats(qle::currentGame()).framesPresented == presented; ++i) {
        qle::play::UpdateEngine(qle::currentGame(), true, true);
        ++clock.now;
    }
    ASSERT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
}

int grey(uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

} // namespace

TEST(MaskTransition, ProgressAndAlphaFollowTheIntegerRule) {
    struct Case {
        int64_t elapsed;
        int32_t duration;
        int32_t progress;
    };
    const Case cases[] = {
        {0, 1000, 0},   {300, 1000, 100}, {999, 1000, 333}, {1000, 1000, 0}, // d / 255 = 3; e = d wraps to 0
        {50, 100, 127}, {100, 100, 255},  {1, 1, 255},                       // short: e * 255 / d
        {255, 255, 0},  {254, 255, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qle::play::maskProgress(c.elapsed, c.duration), c.progress)
            << c.elapsed << "/" << c.duration;
    EXPECT_EQ(qle::play::maskOverlayAlpha(10, 11, false), 255); // passed: covered
    EXPECT_EQ(qle::play::maskOverlayAlpha(10, 11, true), 0);    // passed: uncovered
    EXPECT_EQ(qle::play::maskOverlayAlpha(200, 50, false), 105);
    EXPECT_EQ(qle::play::maskOverlayAlpha(200, 50, true), 150);
}

TEST(MaskTransition, FadeOutCoversDarkMaskAreasFirstThenRemovesEntitiesAndGoesOn) {
    qltest::PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    ManualClock clock;
    qltest::GameFixture game;
    startGame(game, "alphaFadeout mask.png 1000");
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());
    const Window w = qle::currentGame().pRenderWindow->getSystemHandle();
    const auto parser = qle::currentGame().MainParser();

    presentFrame(clock); // reads the script up to the transition and draws its first frame
    ASSERT_EQ(qle::currentGame().SysVars()->maskImage, L"mask.png");
    EXPECT_EQ(parser->getState(), qle::PARSE_STOP);
    EXPECT_EQ(grey(x.pixel(w, 0, 120)), 0) << "mask 0 is covered from the first frame";
    EXPECT_EQ(grey(x.pixel(w, 319, 120)), 255);

    const int64_t start = clock.now - 1; // the clock of the update that drew the first frame
    clock.now += 290;                    // progress near 100: values below covered, the rest partly
    presentFrame(clock);
    const int32_t t = qle::play::maskProgress(clock.now - 1 - start, 1000);
    for (const unsigned px : {0u, 100u, 160u, 250u, 319u}) {
        const int m = static_cast<int>(px * 255 / 319);
        const int expected = 255 - qle::play::maskOverlayAlpha(m, t, false); // black over white
        EXPECT_NEAR(grey(x.pixel(w, static_cast<int>(px), 60)), expected, 2) << "column " << px;
    }

    clock.now += 800;
    presentFrame(clock);
    presentFrame(clock);
    EXPECT_TRUE(qle::currentGame().SysVars()->maskImage.empty());
    EXPECT_EQ(qle::currentGame().Entities().namedCount(), 0u) << "a fade-out ends with every entity removed";
    EXPECT_EQ(grey(x.pixel(w, 319, 120)), 0);
    EXPECT_GE(parser->readlineno, 3) << "the script goes on after the transition";
}

TEST(MaskTransition, EndsAtOnceForNoDurationOrAMissingMaskAndResumesTheParserItStopped) {
    qltest::PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    for (const char* line : {"alphaFadeout mask.png 0", "alphaFadeout missing.png 1000"}) {
        ManualClock clock;
        qltest::GameFixture game;
        startGame(game, line);
        const auto parser = qle::currentGame().MainParser();
        // Read up to the transition without drawing, then stack another parser on the one it stopped.
        qle::play::UpdateEngine(qle::currentGame(), false, true);
        ASSERT_FALSE(qle::currentGame().SysVars()->maskImage.empty()) << line;
        ASSERT_EQ(parser->getState(), qle::PARSE_STOP);
        auto other = std::make_shared<qle::Parser>(qle::currentGame(), L"other.txt", L"", qle::CALLED_SCRIPT);
        other->setState(qle::PARSE_STOP);
        ASSERT_TRUE(qle::currentGame().NParser()->push(other));

        qle::play::drawMaskTransition(qle::currentGame(), *qle::currentGame().SysVars(),
                                      *qle::currentGame().pRenderWindow);
        EXPECT_TRUE(qle::currentGame().SysVars()->maskImage.empty()) << line;
        EXPECT_EQ(qle::currentGame().Entities().namedCount(), 0u) << line;
        EXPECT_EQ(parser->getState(), qle::PARSE_CONT) << line;
        EXPECT_EQ(other->getState(), qle::PARSE_STOP) << line << ": not the parser the transition stopped";
        qle::currentGame().NParser()->pop();
        DestroyRenderWindow();
    }
}
