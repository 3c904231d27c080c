// Drawing only when the picture can have changed must show the player exactly what drawing every frame
// shows. The same scene (text flowing, a tween, the wait icon blinking, a button's hover look) runs twice
// on an injected clock, once drawing every frame and once drawing on change (where a blink redraws only the
// icon's area of the scene); the window's pixels, read back from the X server at the same moments, must be
// identical.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "../host/X11Probe.h"

namespace {

namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct ManualClock {
    int64_t now = 5'000'000;
    ManualClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~ManualClock() { qle::platform::setClockForTesting({}); }
};

void writePicture(const fs::path& file, sf::Color colour, unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h, colour);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

// A grey background, a square moved by a tween that ends before the text does, a button whose hover look is
// green, a text box whose line flows at 20 ms a letter, then the blinking wait icon while the script waits
// for a click.
void writeScene(const fs::path& dir, const std::string& textSpeed = "20") {
    qltest::writeFile(dir / "Config/Config.xml",
                      qltest::configXml("NovelTitle=\"Redraw\" InitialScript=\"start.txt\" Width=\"320\" "
                                        "Height=\"240\" ApplicationSize=\"Window\"",
                                        "sysTextSpeed=\"" + textSpeed + "\" sysWaitInputIcon=\"icon.png\""));
    qltest::writeFile(dir / "Scripts/start.txt",
                      "bg grey.png\n"
                      "cg square white.png 10 10 2\n"
                      "move square 250 10 400\n"
                      "button b red.png green.png blue.png 200 170 5 jump nowhere\n"
                      "textbox box 10 90 6 300 60 DejaVuSans.ttf 16\n"
                      "useTextbox box\n"
                      "textAutoWait on\n"
                      "\"The kettle sings in the next room.\n"
                      "\"Never reached.\n");
    writePicture(dir / "Images/grey.png", sf::Color(60, 60, 60), 320, 240);
    writePicture(dir / "Images/white.png", sf::Color::White, 40, 40);
    writePicture(dir / "Images/red.png", sf::Color(255, 0, 0), 100, 50);
    writePicture(dir / "Images/green.png", sf::Color(0, 255, 0), 100, 50);
    writePicture(dir / "Images/blue.png", sf::Color(0, 0, 255), 100, 50);
    writePicture(dir / "Images/icon.png", sf::Color(255, 255, 0), 10, 10);
    fs::create_directories(dir / "Fonts");
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
}

using Picture = std::vector<uint32_t>;

// The window's presented pixels, once the X server has handled everything the engine sent.
Picture readWindow(qltest::X11Probe& x) {
    EXPECT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
    const Window w = qle::currentGame().pRenderWindow->getSystemHandle();
    XImage* image = XGetImage(x.display(), w, 0, 0, 320, 240, AllPlanes, ZPixmap);
    Picture picture;
    if (!image) return picture;
    for (int y = 0; y < 240; ++y)
        for (int px = 0; px < 320; ++px)
            picture.push_back(static_cast<uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return picture;
}

// The moments (ms after start) at which both runs are photographed, and the one at which the mouse goes
// onto the button.
const int64_t kMoments[] = {30, 200, 420, 600, 1100, 1300, 1650, 1900, 2400, 2700};
constexpr int64_t kHoverAt = 1500;

struct SceneRun {
    std::vector<Picture> pictures;
    int64_t framesPresented = 0;
    int64_t areaFrames = 0;
};

SceneRun playScene(qle::redraw::Mode mode) {
    SceneRun run;
    qle::redraw::setMode(mode);
    ManualClock clock;
    qltest::GameFixture game;
    writeScene(game.dir());
    game.start();
    qltest::X11Probe x;
    EXPECT_TRUE(x.ok());
    const Window w = qle::currentGame().pRenderWindow->getSystemHandle();
    XWarpPointer(x.display(), 0, w, 0, 0, 0, 0, 5, 230); // away from the button
    XSync(x.display(), False);
    const int64_t start = clock.now;
    const int64_t presentedAtStart = qle::play::frameStats(qle::currentGame()).framesPresented;
    bool hovered = false;
    for (const int64_t moment : kMoments) {
        while (clock.now < start + moment) {
            if (!hovered && clock.now >= start + kHoverAt) {
                XWarpPointer(x.display(), 0, w, 0, 0, 0, 0, 250, 195);
                XSync(x.display(), False);
                hovered = true;
            }
            qle::play::UpdateEngine(qle::currentGame(), true, true);
            ++clock.now;
        }
        run.pictures.push_back(readWindow(x));
    }
    run.framesPresented = qle::play::frameStats(qle::currentGame()).framesPresented - presentedAtStart;
    run.areaFrames = qle::play::frameStats(qle::currentGame()).areaFrames;
    return run;
}

uint32_t at(const Picture& p, int x, int y) {
    return p.empty() ? 0xFFFFFFFFu : p[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
}

} // namespace

TEST(Redraw, DrawingOnChangeShowsTheSamePicturesAsDrawingEveryFrame) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    const SceneRun always = playScene(qle::redraw::Mode::always);
    const SceneRun onChange = playScene(qle::redraw::Mode::onChange);
    qle::redraw::setMode(qle::redraw::Mode::onChange);

    ASSERT_EQ(always.pictures.size(), onChange.pictures.size());
    for (size_t i = 0; i < always.pictures.size(); ++i) {
        ASSERT_FALSE(always.pictures[i].empty()) << "window not readable at " << kMoments[i] << " ms";
        size_t differing = 0;
        for (size_t p = 0; p < always.pictures[i].size(); ++p)
            differing += always.pictures[i][p] != onChange.pictures[i][p];
        EXPECT_EQ(differing, 0u) << "pixels differ at " << kMoments[i] << " ms";
    }

    // The scene did move, so identical pictures prove something: the square travels, the text grows, the
    // icon blinks, the button lights up under the mouse.
    const auto& p = onChange.pictures;
    EXPECT_NE(at(p[0], 20, 20), at(p[3], 20, 20)) << "the square left its start";
    EXPECT_NE(p[1], p[2]) << "the text flows";
    EXPECT_EQ(at(p[4], 250, 195), 0xFF0000u) << "the button before the hover";
    EXPECT_EQ(at(p[6], 250, 195), 0x00FF00u) << "the button's hover look";
    EXPECT_NE(p[7], p[8]) << "the wait icon blinks";
    // The blinks were drawn as the icon's area only (so the comparison above covers that path too).
    EXPECT_GT(onChange.areaFrames, 0) << "no frame redrew only the icon's area";
    EXPECT_EQ(always.areaFrames, 0) << "the forced mode draws whole frames";
    // And drawing on change drew fewer frames: most of the wait is a still picture.
    EXPECT_LT(onChange.framesPresented * 2, always.framesPresented)
        << onChange.framesPresented << " frames against " << always.framesPresented;
}

// With text shown at once (text speed 0, a common player setting) the wait is as still as after a flow:
// only the icon's blinks are drawn. The text box once kept asking for frames because its flow timer was
// never reset when the text was shown whole, and the engine drew every frame slot while waiting.
TEST(Redraw, InstantTextLeavesOnlyTheBlinksToDraw) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    qle::redraw::setMode(qle::redraw::Mode::onChange);
    ManualClock clock;
    qltest::GameFixture game;
    writeScene(game.dir(), "0");
    game.start();
    const auto runFor = [&clock](int64_t ms) {
        for (const int64_t end = clock.now + ms; clock.now < end; ++clock.now)
            qle::play::UpdateEngine(qle::currentGame(), true, true);
    };
    runFor(1000); // the tween ends at 400 ms; the text is whole at once
    const int64_t before = qle::play::frameStats(qle::currentGame()).framesPresented;
    runFor(2000);
    const int64_t drawn = qle::play::frameStats(qle::currentGame()).framesPresented - before;
    EXPECT_LE(drawn, 6) << "about one frame per 500 ms blink, not one per frame slot";
    EXPECT_GE(drawn, 3) << "the icon still blinks";
}
