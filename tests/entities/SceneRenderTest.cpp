// Whole frames: a script puts a background and character images on the screen through the engine loop and
// the pixels the real window shows are read back (layer order, re-use, mirroring, a tween); the camera is
// checked on the scene drawn into the test's own texture.
#include "host/Games.h"
#include "EntityTestSupport.h"

#include "play/Play.h"
#include "commands/CmdHandlers.h"

// After the SFML headers: Xlib defines None.
#include "../host/X11Probe.h"

using namespace qle;
using namespace enttest;

namespace {

const sf::Color kGray(80, 80, 80), kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0),
    kMagenta(255, 0, 255);

// What the X server shows in the engine's window: the pixels a player sees.
sf::Image grabWindow(Display* display) {
    sf::Image out;
    out.create(TestEngine::W, TestEngine::H, sf::Color::Transparent);
    const auto window = static_cast<::Window>(qle::currentGame().pRenderWindow->getSystemHandle());
    XImage* image = XGetImage(display, window, 0, 0, TestEngine::W, TestEngine::H, AllPlanes, ZPixmap);
    if (!image) return out;
    for (unsigned y = 0; y < TestEngine::H; ++y)
        for (unsigned x = 0; x < TestEngine::W; ++x) {
            const unsigned long p = XGetPixel(image, int(x), int(y));
            out.setPixel(x, y,
                         sf::Color(sf::Uint8((p & image->red_mask) >> 16),
                                   sf::Uint8((p & image->green_mask) >> 8), sf::Uint8(p & image->blue_mask)));
        }
    XDestroyImage(image);
    return out;
}

// Engine frames until one is drawn and presented (the loop draws at most one frame per 14 ms of the
// engine clock, and never on the first call of a second), then the window's pixels. A frame presented
// before the server has mapped the window would be lost: the round trip first makes sure it is mapped.
sf::Image frameAndReadWindow(qltest::X11Probe& x, ManualClock& clock) {
    EXPECT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
    const int64_t presented = qle::play::frameStats(qle::currentGame()).framesPresented;
    for (int tries = 0; tries < 3 && qle::play::frameStats(qle::currentGame()).framesPresented == presented;
         ++tries) {
        clock.now += 15;
        qle::play::UpdateEngine(qle::currentGame(), true, false);
    }
    EXPECT_GT(qle::play::frameStats(qle::currentGame()).framesPresented, presented)
        << "no frame was presented";
    EXPECT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
    return grabWindow(x.display());
#include "play/Play.h"
}

void runScript(const std::wstring& text) {
    auto parser = qle::currentGame().MainParser();
    parser->setScriptText(L"start.txt", text, true);
    parser->ReadScript(-1);
}

struct Probe {
    unsigned x, y;
    sf::Color colour;
    const char* what;
};

void expectPixels(const sf::Image& image, std::initializer_list<Probe> probes, const char* when) {
    for (const Probe& p : probes) {
        const sf::Color c = image.getPixel(p.x, p.y);
        EXPECT_EQ(c, p.colour) << when << ": " << p.what << " at (" << p.x << ", " << p.y << ") is ("
                               << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    }
}

} // namespace

TEST(SceneRender, ScriptedSceneWithReuseMirrorAndTween) {
    // A display of its own: a window of a test running beside this one would cover the pixels read back.
    qltest::PrivateDisplay display;
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());
    ManualClock clock;
    engine.image("bg.png", TestEngine::W, TestEngine::H, kGray);
    engine.image("red.png", 40, 30, kRed);
    engine.image("green.png", 40, 30, kGreen);
    writeSplitPng(engine.dir() / "Images/split.png", 40, 30, kYellow, kMagenta);
    runScript(L"bg bg.png\n"
              L"cg left red.png 180 60 2\n"
              L"cg right green.png 200 60 1\n"
              L"cg right split.png 200 60 1\n"
              L"inverse right mirror\n");
    ASSERT_NE(named(L"left"), nullptr);
    ASSERT_NE(named(L"right"), nullptr);
    EXPECT_EQ(engine.registry().namedCount(), 3u); // sys_BG, left, right: re-use adds nothing

    // "left" goes from its place (centre 200, 75) to centre (60, 175) in one second.
    Tween move(TWEEN_MOVE, 0, double(clock.now), 1000, false);
    move.setInitVals({200, 75}, true);
    move.setDestVals({60, 175});
    move.setLoopCount(-1);
    named(L"left")->addTween(move);

    const sf::Image start = frameAndReadWindow(x, clock);
    expectPixels(start,
                 {{5, 5, kGray, "background"},
                  {210, 75, kRed, "left (layer 2) over right (layer 1)"},
                  {235, 75, kYellow, "right half of the mirrored image"},
                  {50, 170, kGray, "the tween's destination, still empty"}},
                 "start");

    clock.now += 1000;
    const sf::Image end = frameAndReadWindow(x, clock);
    expectPixels(end,
                 {{5, 5, kGray, "background"},
                  {210, 75, kMagenta, "left half of the mirrored image, uncovered"},
                  {235, 75, kYellow, "right half of the mirrored image"},
                  {50, 170, kRed, "left at the tween's destination"},
                  {190, 75, kGray, "where left was"}},
                 "after the tween");
    EXPECT_TRUE(named(L"left")->tweens.empty());
}

TEST(SceneRender, CameraMovesOnlyInCameraEntities) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("red.png", 40, 30, kRed);
    engine.image("green.png", 40, 30, kGreen);
    CmdHandlers::ExecuteCG(qle::currentGame(), {L"cg", L"inside", L"red.png", L"20", L"20", L"1"});
    CmdHandlers::ExecuteCG(qle::currentGame(),
                           {L"cg", L"outside", L"green.png", L"20", L"120", L"1", L"noCam"});
    engine.frame();
    const sf::Image before = engine.scene();
    expectPixels(before, {{25, 25, kRed, "in-camera image"}, {25, 125, kGreen, "image outside the camera"}},
                 "before");

    sf::Transformable* cam = getTransformable(std::static_pointer_cast<NEntity>(engine.registry().pCamera));
    ASSERT_NE(cam, nullptr);
    cam->move(50, 0);
    engine.frame();
    const sf::Image after = engine.scene();
    expectPixels(after,
                 {{25, 25, sf::Color::Black, "in-camera image moved away"},
                  {75, 25, kRed, "in-camera image 50 px further right"},
                  {105, 25, kRed, "its right edge moved too"},
                  {25, 125, kGreen, "image outside the camera stays"},
                  {75, 125, sf::Color::Black, "nothing moved next to it"}},
                 "camera moved right");
}
