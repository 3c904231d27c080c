// The animation commands on a real window: script lines run through the parser and the command table,
// pixels read back from the drawn scene.
#include "host/Games.h"
#include "../entities/EntityTestSupport.h"

#include <SFML/Graphics/Shader.hpp>

#include <chrono>
#include <thread>

#include "commands/CmdHandlers.h"
#include "commands/TweenCommands.h"
#include "entities/EntityRegistry.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;

namespace {

const sf::Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlack(0, 0, 0);

// One script line as the parser runs it: sync prefix, command table, handler.
void run(const std::wstring& line) {
    std::vector<std::wstring> tokens = NHelper::tokenize(line);
    qle::currentGame().MainParser()->ParseTokens(line, tokens, false);
}

// A 40 x 30 image named like its colour, shown as c1 with its top-left corner at (100, 100).
void sceneWithC1(TestEngine& engine, const std::string& file = "red.png", sf::Color colour = kRed) {
    engine.image(file, 40, 30, colour);
    run(L"cg c1 " + NHelper::s2ws(file) + L" 100 100 1");
    // The image's own fade-in lands once its moment has passed, and is then gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.frame();
}

sf::Vector2f topLeft(const std::wstring& name) {
    return spriteOf(name)->getTransform().transformPoint(0, 0);
}

// The latest tween of an entity (the image's own fade-in may still precede it).
const Tween& lastTween(const std::wstring& name) {
    const Tween* last = nullptr;
    for (const auto& [line, tween] : named(name)->tweens)
        last = &tween;
    return *last;
}

bool near(sf::Color a, sf::Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct PixelCase {
    const char* what;
    const wchar_t* line;
    bool whiteImage;
    std::vector<std::pair<sf::Vector2u, sf::Color>> pixels;
};

} // namespace

TEST(AnimationCommands, InstantCommandsChangeTheExpectedPixels) {
    REQUIRE_DISPLAY();
    const sf::Color white(255, 255, 255);
    // c1 covers x 100..139, y 100..129, centre (120, 115).
    const PixelCase cases[] = {
        {"move places the top-left corner",
         L"move c1 10 20",
         false,
         {{{10, 20}, kRed}, {{49, 49}, kRed}, {{9, 19}, kBlack}, {{50, 50}, kBlack}, {{120, 115}, kBlack}}},
        {"move2 moves by the offset", L"move2 c1 -50 10", false, {{{50, 110}, kRed}, {{99, 139}, kBlack}}},
        {"rotate 90 turns about the centre",
         L"rotate c1 90",
         false,
         {{{120, 133}, kRed}, {{138, 115}, kBlack}, {{106, 115}, kRed}}},
        {"zoom 200% doubles about the centre",
         L"zoom c1 200%",
         false,
         {{{85, 90}, kRed}, {{155, 140}, kRed}, {{79, 115}, kBlack}}},
        {"zoom with its own y", L"zoom c1 100% 200%", false, {{{120, 90}, kRed}, {{99, 115}, kBlack}}},
        {"alpha", L"alpha c1 128", false, {{{120, 115}, sf::Color(128, 0, 0)}}},
        {"rgb as three numbers", L"rgb c1 0 255 0", true, {{{120, 115}, kGreen}}},
        {"rgb as #RRGGBB", L"rgb c1 #0000FF", true, {{{120, 115}, sf::Color(0, 0, 255)}}},
        {"a bad number changes nothing", L"move c1 10 x", false, {{{120, 115}, kRed}, {{10, 20}, kBlack}}},
    };
    for (const PixelCase& c : cases) {
        TestEngine engine(true);
        sceneWithC1(engine, c.whiteImage ? "white.png" : "red.png", c.whiteImage ? white : kRed);
        run(c.line);
        engine.frame();
        const sf::Image scene = engine.scene();
        for (const auto& [at, colour] : c.pixels) {
            const sf::Color got = scene.getPixel(at.x, at.y);
            EXPECT_TRUE(near(got, colour, 3)) << c.what << " at " << at.x << "," << at.y << ": got "
                                              << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
    }
}

TEST(AnimationCommands, TargetsAreNamesCommaListsTypeWordsOrTheCamera) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("red.png", 40, 30, kRed);
    run(L"cg a red.png 0 0 1");
    run(L"cg b red.png 0 0 1");
    run(L"cg c red.png 0 0 1");
    run(L"move a, missing, b 10 20"); // a missing name keeps its place and is skipped
    EXPECT_EQ(topLeft(L"a"), sf::Vector2f(10, 20));
    EXPECT_EQ(topLeft(L"b"), sf::Vector2f(10, 20));
    EXPECT_EQ(topLeft(L"c"), sf::Vector2f(0, 0));
    run(L"move a b 50 50"); // without the comma "b" is where x belongs: not a number, nothing moves
    EXPECT_EQ(topLeft(L"a"), sf::Vector2f(10, 20));
    run(L"move cg 30 40");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        EXPECT_EQ(topLeft(name), sf::Vector2f(30, 40)) << NHelper::ws2s(name);
    run(L"alpha textbox 0"); // a type word with nothing of its type
    EXPECT_EQ(named(L"a")->getColour().a, 255);

    // The camera word moves the whole scene; cameraReset undoes it.
    run(L"move camera 50 0");
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(85, 45), kRed);
    EXPECT_EQ(engine.scene().getPixel(35, 45), kBlack);
    run(L"cameraReset");
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(35, 45), kRed);
    EXPECT_EQ(engine.scene().getPixel(85, 45), kBlack);
}

// Each tween line as its declaration places the words after the values: a percentage is y only with its
// '%', a word alone after the values stands where the duration goes, a method follows a duration.
TEST(AnimationCommands, TweenLinesPlaceDurationAndMethodByTheirForms) {
    REQUIRE_DISPLAY();
    struct Case {
        const wchar_t* line;
        bool tween; // false: the line changes nothing
        uint8_t type;
        double duration;
        uint8_t method;
        std::vector<float> dest;
    };
    // c1's origin is its centre (20, 15), so a move's destination is the top-left corner plus that.
    const Case cases[] = {
        {L"zoom c1 150% 1000", true, TWEEN_ZOOM, 1000, 0, {150, 150}},
        {L"zoom c1 150% 50% 1000", true, TWEEN_ZOOM, 1000, 0, {150, 50}},
        {L"zoom c1 150 50", true, TWEEN_ZOOM, 50, 0, {150, 150}}, // no '%': 50 is the duration
        {L"move c1 10 20 500 t0", true, TWEEN_MOVE, 500, 0, {30, 35}},
        {L"move c1 10 20 500", true, TWEEN_MOVE, 500, 3, {30, 35}},
        {L"rotate c1 90 400 t2", true, TWEEN_ROTATE, 400, 0, {90}},
        {L"alpha c1 100 250", true, TWEEN_COLOUR, 250, 0, {255, 255, 255, 100}}, // the tint: white
        // A method after a #RRGGBB colour: the duration before it counts.
        {L"rgb c1 #00FF00 500 t1", true, TWEEN_COLOUR, 500, 0, {0, 255, 0, 255}},
        {L"rgb c1 0 0 255 300", true, TWEEN_COLOUR, 300, 0, {0, 0, 255, 255}},
        {L"move c1 10 20 t3", false, 0, 0, 0, {}},           // a method with no duration before it
        {L"move c1 10 20 99999999999", false, 0, 0, 0, {}},  // a duration past 32 bits
        {L"move c1 10 20 500 t0 extra", false, 0, 0, 0, {}}, // fits no form of move
    };
    for (const Case& c : cases) {
        const std::string what = NHelper::ws2s(c.line);
        TestEngine engine(true);
        ManualClock clock;
        sceneWithC1(engine);
        const size_t before = named(L"c1")->tweens.size();
        run(c.line);
        if (!c.tween) {
            EXPECT_EQ(named(L"c1")->tweens.size(), before) << what;
            EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(100, 100)) << what;
            continue;
        }
        ASSERT_EQ(named(L"c1")->tweens.size(), before + 1) << what;
        const Tween& t = lastTween(L"c1");
        EXPECT_EQ(t.tweenType, c.type) << what;
        EXPECT_EQ(t.duration, c.duration) << what;
        EXPECT_EQ(t.method, c.method) << what;
        EXPECT_EQ(t.destVals, c.dest) << what;
    }
}

TEST(AnimationCommands, TimedMoveOnTheRealClockIsHalfWayAndThenAtTheEnd) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    sceneWithC1(engine);
    run(L"move c1 300 100 1000 t0"); // linear, 200 px in one second
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine.frame();
    const float half = topLeft(L"c1").x;
    EXPECT_GT(half, 130.f); // generous: the machine is shared
    EXPECT_LT(half, 290.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    engine.frame();
    EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(300, 100));
    EXPECT_TRUE(named(L"c1")->tweens.empty());
}

TEST(AnimationCommands, SyncPrefixHoldsTheScriptExceptInSkipMode) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    sceneWithC1(engine);
    const auto parser = qle::currentGame().MainParser();
    parser->setState(PARSE_CONT);
    run(L"move c1 0 0 1000");
    EXPECT_EQ(parser->getState(), PARSE_CONT);
    run(L".move c1 0 0 1000");
    EXPECT_EQ(parser->getState(), SYNC_EXEC);
    EXPECT_EQ(parser->syncDuration, 1000);
    EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(100, 100)); // glides from where it is

    // A negative duration is 0: applied at once, nothing to wait for. A duration past 32 bits is refused.
    parser->setState(PARSE_CONT);
    named(L"c1")->tweens.clear();
    run(L".move c1 7 8 -500");
    EXPECT_EQ(parser->getState(), PARSE_CONT);
    EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(7, 8));
    run(L".move c1 60 60 99999999999");
    EXPECT_EQ(parser->getState(), PARSE_CONT);
    EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(7, 8));

    engine.state().textReadMethod = qle::ReadMethod::skip; // skip: the end at once, no wait
    run(L".move c1 200 50 1000");
    EXPECT_EQ(parser->getState(), PARSE_CONT);
    EXPECT_EQ(topLeft(L"c1"), sf::Vector2f(200, 50));
    EXPECT_TRUE(named(L"c1")->tweens.empty());
}

TEST(AnimationCommands, FadeoutHereRemovesTheEntityAtTheEnd) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    sceneWithC1(engine);
    run(L"fadeout c1 300 here");
    clock.now += 150;
    engine.frame();
    buryHiddenEntities(qle::currentGame());
    ASSERT_NE(named(L"c1"), nullptr);
    EXPECT_NEAR(engine.scene().getPixel(120, 115).r, 128, 10);
    clock.now += 151;
    engine.frame();
    buryHiddenEntities(qle::currentGame()); // the frame's pass after drawing
    EXPECT_EQ(named(L"c1"), nullptr);
    EXPECT_TRUE(layerNames(1).empty());
}

TEST(AnimationCommands, PingPongLoopComesBackAndLoopEndStopsIt) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    engine.image("red.png", 40, 30, kRed);
    run(L"cg c1 red.png 0 0 1");
    run(L"loop 2 move c1 100 0 1000 t0");
    const Tween& tween = lastTween(L"c1");
    EXPECT_EQ(tween.loopMode, 2);
    EXPECT_EQ(tween.loopMax, -2); // endless: no count given
    EXPECT_EQ(tween.cmd, L"move c1 100 0 1000 t0");
    const float expected[] = {50, 100, 50, 0, 50};
    for (float x : expected) {
        clock.now += 500;
        engine.frame();
        EXPECT_NEAR(topLeft(L"c1").x, x, 1.f);
        clock.now += 1; // pass ends are seen strictly after the duration
    }
    run(L"loopEnd c1");
    EXPECT_TRUE(named(L"c1")->tweens.empty());
    const float stopped = topLeft(L"c1").x;
    clock.now += 700;
    engine.frame();
    EXPECT_EQ(topLeft(L"c1").x, stopped);

    // loopEnd ends every name it is given, with or without commas between them.
    run(L"cg c2 red.png 0 0 1");
    run(L"cg c3 red.png 0 0 1");
    for (const wchar_t* name : {L"c1", L"c2", L"c3"})
        run(L"loop 1 move " + std::wstring(name) + L" 100 0 1000");
    run(L"loopEnd c1 c2, c3");
    for (const wchar_t* name : {L"c1", L"c2", L"c3"})
        EXPECT_TRUE(named(name)->tweens.empty()) << NHelper::ws2s(name);

    // A count limits the passes: three there-and-back passes are six pass ends.
    run(L"loop 2 x3 move c1 0 0 100");
    EXPECT_EQ(lastTween(L"c1").loopMax, 6);
    // After the block the loop settings are back to none.
    EXPECT_EQ(CmdHandlers::loopSettings(qle::currentGame()).mode, -1);
    EXPECT_EQ(CmdHandlers::loopSettings(qle::currentGame()).count, -1);
}

TEST(AnimationCommands, AnimationSwitchesFramesOverTime) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    engine.image("red.png", 40, 30, kRed);
    engine.image("green.png", 40, 30, kGreen);
    run(L"animation blink 1 red.png 100 green.png 100");
    run(L"cg a1 blink 0 0 1");
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(20, 15), kRed);
    clock.now += 101;
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(20, 15), kGreen);
    clock.now += 101;
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(20, 15), kRed);
    // A definition with a frame time that is not a number is refused, and so is a count with no frame.
    std::vector<std::wstring> tokens;
    for (const wchar_t* line :
         {L"animation broken 1 red.png soon green.png 100", L"animation broken 1 x2 100"}) {
        run(line);
        EXPECT_FALSE(findAnimationResource(qle::currentGame(), L"broken", tokens)) << NHelper::ws2s(line);
    }
    // The definition keeps the order the sprite reads: mode, count, then frames and times.
    run(L"animation twice 2 x2 red.png 100 green.png");
    ASSERT_TRUE(findAnimationResource(qle::currentGame(), L"twice", tokens));
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"2", L"x2", L"red.png", L"100", L"green.png"}));
}

TEST(AnimationCommands, ShaderEffectChangesColoursAndNoneRestoresThem) {
    REQUIRE_DISPLAY();
    if (!sf::Shader::isAvailable()) GTEST_SKIP() << "no shaders on this display";
    TestEngine engine(true);
    qltest::writeFile(engine.dir() / "Shaders/grey.frag",
                      "uniform sampler2D texture;\n"
                      "void main() {\n"
                      "    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;\n"
                      "    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
                      "    gl_FragColor = vec4(g, g, g, c.a);\n"
                      "}\n");
    sceneWithC1(engine);
    run(L"shaderEffect c1 missing.frag"); // cannot load: nothing set
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(120, 115), kRed);
    run(L"shaderEffect c1 grey.frag 500");
    engine.frame();
    EXPECT_TRUE(near(engine.scene().getPixel(120, 115), sf::Color(76, 76, 76)))
        << int(engine.scene().getPixel(120, 115).r);
    run(L"shaderEffect c1 none");
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(120, 115), kRed);
    // A list of targets of any length, as the other animation commands take them: the shader is the word
    // after the list.
    run(L"cg c2 red.png 0 0 1");
    run(L"cg c3 red.png 60 0 1");
    run(L"shaderEffect c1, c2, c3 grey.frag 500");
    engine.frame();
    for (const sf::Vector2u at : {sf::Vector2u(120, 115), sf::Vector2u(20, 15), sf::Vector2u(70, 5)})
        EXPECT_TRUE(near(engine.scene().getPixel(at.x, at.y), sf::Color(76, 76, 76)))
            << at.x << "," << at.y << ": " << int(engine.scene().getPixel(at.x, at.y).r);
}

TEST(AnimationCommands, TweenMethodTokens) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    const std::pair<const wchar_t*, int> cases[] = {
        {L"t0", 0}, {L"t3", 3}, {L"t12", 12}, {L"t", 4}, {L"tq", 4}, {L"t-1", 4}, {L"3", 4}, {L"t99999", 4},
    };
    for (const auto& [token, method] : cases)
        EXPECT_EQ(CmdHandlers::getTweenMethodFromToken(token), method) << NHelper::ws2s(token);
}

// An image hidden in the line that shows it stays hidden, and a later fade-in brings it in over its
// duration: the image's own creation fade-in must neither undo the instant change nor refuse to start
// because the alpha is 0 (that rule is for sounds that are not playing).
TEST(AnimationCommands, HiddenNewImageStaysHiddenAndFadesInLater) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* what;
        const wchar_t* hide;
    };
    const Case cases[] = {{"alpha 0", L"alpha c1 0"}, {"alpha2 down to 0", L"alpha2 c1 -255"}};
    for (const Case& c : cases) {
        TestEngine engine(true);
        ManualClock clock;
        engine.image("red.png", 40, 30, kRed);
        run(L"cg c1 red.png 100 100 1");
        run(c.hide);
        clock.now += 5;
        engine.frame();
        EXPECT_EQ(engine.scene().getPixel(120, 115), kBlack) << c.what;
        run(L"fadein c1 600");
        clock.now += 300;
        engine.frame();
        EXPECT_NEAR(engine.scene().getPixel(120, 115).r, 128, 10) << c.what;
        clock.now += 301;
        engine.frame();
        EXPECT_EQ(engine.scene().getPixel(120, 115), kRed) << c.what;
    }
    // An instant tint right after the image appears keeps its tint and the image still appears.
    TestEngine engine(true);
    ManualClock clock;
    engine.image("white.png", 40, 30, sf::Color::White);
    run(L"cg c1 white.png 100 100 1");
    run(L"rgb c1 0 255 0");
    clock.now += 5;
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(120, 115), kGreen);
}
