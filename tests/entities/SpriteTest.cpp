// Sprite states: frame animations, origins, fade-outs.
#include "EntityTestSupport.h"

#include "commands/CmdHandlers.h"
#include "entities/Textbox.h"
#include "entities/TextureLoad.h"

using namespace qle;
using namespace enttest;
namespace cmd = qle::CmdHandlers;

namespace {

// Which of the test frames a sprite shows: 'a', 'b', 'c', or '?'.
char shownFrame(const sSprite& s, const std::map<const sf::Texture*, char>& frames) {
    // Frames are told apart by texture pointer: the sprite is expected to show the very textures
    // fetchTexture returns for the same files, so any other texture reads as '?'.
    auto it = frames.find(s.getTexture());
    return it == frames.end() ? '?' : it->second;
}

// The tokens follow the resource name "walk": a mode, an optional xN repeat limit, then frame
// files. A number sets the display time of the frame before it and of later frames until the next
// number.
struct AnimCase {
    const char* name;
    std::vector<std::wstring> tokens;
    std::string expected; // frame shown after loading, then after each 100 ms step
};

} // namespace

TEST(Sprite, FrameAnimationSequences) {
    REQUIRE_DISPLAY();
    // Mode 0 plays a, b, c once and rests on a, and mode 1 repeats. x1 stops on the last frame c.
    // Mode 2 goes back and forth and, with x2, rests on a after two rounds. Unknown mode 7 plays
    // like mode 0, and a frame that fails to load is left out, so a and b alternate.
    const AnimCase cases[] = {
        {"once", {L"0", L"a.png", L"100", L"b.png", L"c.png"}, "abcaaa"},
        {"loop", {L"1", L"a.png", L"100", L"b.png", L"c.png"}, "abcabca"},
        {"loop x1", {L"1", L"x1", L"a.png", L"100", L"b.png", L"c.png"}, "abcccc"},
        {"back and forth", {L"2", L"a.png", L"100", L"b.png", L"c.png"}, "abcbabcb"},
        {"back and forth x2", {L"2", L"x2", L"a.png", L"100", L"b.png", L"c.png"}, "abcbabcbaaaa"},
        {"single frame", {L"1", L"a.png", L"100"}, "aaa"},
        {"unknown mode plays once", {L"7", L"a.png", L"100", L"b.png", L"c.png"}, "abcaaa"},
        {"missing frame skipped", {L"1", L"a.png", L"100", L"gone.png", L"b.png"}, "ababa"},
    };
    for (const AnimCase& c : cases) {
        TestEngine engine(true);
        ManualClock clock;
        engine.image("a.png", 8, 8, sf::Color::Red);
        engine.image("b.png", 8, 8, sf::Color::Green);
        engine.image("c.png", 8, 8, sf::Color::Blue);
        engine.image("still.png", 8, 8, sf::Color::White);
        std::vector<std::wstring> def{L"walk"};
        def.insert(def.end(), c.tokens.begin(), c.tokens.end());
        // loadTexture finds this stored definition by the name "walk" in place of an image file.
        engine.state().animations[1].push_back(def);

        std::map<const sf::Texture*, char> frames;
        // Holds the fetched textures for the whole case so the pointers in frames stay the ones
        // the sprite shows.
        TexturePtr keep[3];
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(fetchTexture(keep[i], std::wstring(L"Images/") + wchar_t(L'a' + i) + L".png"));
            frames[sfTextureOf(keep[i])] = char('a' + i);
        }
        sSprite s;
        ASSERT_TRUE(s.loadTexture(qle::currentGame(), L"walk")) << c.name;
        std::string seen(1, shownFrame(s, frames));
        // Each step adds 100 ms, the display time of every frame here, then calls animationStep;
        // frameIndex must stay inside m_anim_vec after each step.
        while (seen.size() < c.expected.size()) {
            clock.now += 100;
            s.animationStep(qle::currentGame());
            seen += shownFrame(s, frames);
            ASSERT_GE(s.frameIndex, 0) << c.name;
            if (!s.m_anim_vec.empty()) {
                ASSERT_LT(s.frameIndex, int(s.m_anim_vec.size())) << c.name;
            }
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(Sprite, AnimationResourceParsingAndFailures) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    engine.image("a.png", 8, 8, sf::Color::Red);
    engine.image("b.png", 8, 8, sf::Color::Green);
    engine.image("c.png", 8, 8, sf::Color::Blue);
    engine.state().animations[1] = {
        {L"walk", L"1", L"x3", L"a.png", L"100", L"b.png", L"c.png", L"50"},
        {L"empty", L"1", L"x2", L"gone.png"},
        {L"bare"},
    };
    sSprite s;
    ASSERT_TRUE(s.loadTexture(qle::currentGame(), L"walk"));
    // x3 gives repeatLimit 3 with repeatCount at 0. b.png has no number of its own and keeps the
    // 100 set after a.png, while c.png takes 50. The sprite reports the resource name, not a frame
    // file.
    EXPECT_EQ(s.animMode, 1);
    EXPECT_EQ(s.repeatLimit, 3);
    EXPECT_EQ(s.repeatCount, 0);
    ASSERT_EQ(s.m_anim_vec.size(), 3u);
    EXPECT_EQ(s.m_anim_vec[0].displayMs, 100);
    EXPECT_EQ(s.m_anim_vec[1].displayMs, 100);
    EXPECT_EQ(s.m_anim_vec[2].displayMs, 50);
    EXPECT_EQ(s.getImageFileName(), L"walk");

    // Resources without a loadable frame fail like a missing image: the sprite keeps what it showed.
    sSprite plain;
    ASSERT_TRUE(plain.loadTexture(qle::currentGame(), L"c.png"));
    const sf::Texture* before = plain.getTexture();
    // "empty" names only a missing frame, and "bare" has nothing after its name.
    EXPECT_FALSE(plain.loadTexture(qle::currentGame(), L"empty"));
    EXPECT_FALSE(plain.loadTexture(qle::currentGame(), L"bare"));
    EXPECT_FALSE(plain.loadTexture(qle::currentGame(), L"nothing.png"));
    EXPECT_EQ(plain.getTexture(), before);
    EXPECT_EQ(plain.getImageFileName(), L"c.png");
    EXPECT_FALSE(plain.hasAnimation());
}

TEST(Sprite, AnimationStandsStillInEditMode) {
    REQUIRE_DISPLAY();
    // TestEngine(false) is edit mode. 500 ms is past the first frame's 100 ms, yet the first
    // texture stays.
    TestEngine engine(false);
    ManualClock clock;
    engine.image("a.png", 8, 8, sf::Color::Red);
    engine.image("b.png", 8, 8, sf::Color::Green);
    engine.state().animations[1] = {{L"walk", L"1", L"a.png", L"100", L"b.png"}};
    sSprite s;
    ASSERT_TRUE(s.loadTexture(qle::currentGame(), L"walk"));
    const sf::Texture* first = s.getTexture();
    clock.now += 500;
    s.animationStep(qle::currentGame());
    EXPECT_EQ(s.getTexture(), first);
}

TEST(Sprite, CenteringKeepsTheImageInPlace) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("odd.png", 101, 51, sf::Color::Red);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"odd.png", L"7", L"9", L"1"});
    sSprite* s = spriteOf(L"c1");
    ASSERT_NE(s, nullptr);
    // A 101x51 image gets origin (50, 25), halves rounded down, and its top-left corner stays at
    // the cg position (7, 9).
    EXPECT_EQ(s->getOrigin(), sf::Vector2f(50, 25));
    EXPECT_EQ(s->getTransform().transformPoint(0, 0), sf::Vector2f(7, 9));
    // With a scale the position moves by the scaled origin change, so the picture stays put.
    s->setScale(2, 3);
    const sf::Vector2f corner = s->getTransform().transformPoint(0, 0);
    // The origin changes by (-40, -20), scaled by (2, 3) that is (-80, -60), which is added to the
    // position.
    setOriginKeepPlace(*s, sf::Vector2f(10, 5));
    EXPECT_EQ(s->getTransform().transformPoint(0, 0), corner);
}

TEST(Sprite, FadeOutHidesOnlyInGameMode) {
    REQUIRE_DISPLAY();
    for (bool gameMode : {true, false}) {
        TestEngine engine(gameMode);
        ManualClock clock;
        engine.image("red.png", 8, 8, sf::Color::Red);
        cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"red.png", L"0", L"0", L"1"});
        clock.now += 1;
        engine.frame();
        auto e = named(L"c1");
        // Alpha goes from 255 to 0 over 100 ms: halfway it is about 127 with red untouched, and at
        // 101 ms it is 0. Only in game mode does the finished fade hide the entity.
        Tween fade(TWEEN_COLOUR, 0, double(clock.now), 100, true);
        fade.setInitVals({255, 255, 255, 255}, true);
        fade.setDestVals({255, 255, 255, 0});
        e->addTween(fade);
        clock.now += 50;
        engine.frame();
        EXPECT_NEAR(e->getColour().a, 127, 1) << "gameMode " << gameMode;
        EXPECT_EQ(e->getColour().r, 255);
        clock.now += 51;
        engine.frame();
        EXPECT_EQ(e->getColour().a, 0);
        EXPECT_EQ(e->isHidden(), gameMode) << "gameMode " << gameMode;
    }
}

// In edit mode, where each line keeps its own state for the editor to move back to.
TEST(Sprite, TextBoxStateGetsItsOwnSkinAndCentresWithIt) {
    REQUIRE_DISPLAY();
    TestEngine engine(false);
    engine.image("skin.png", 101, 51, sf::Color::Blue);
    engine.setLine(1);
    auto box = std::make_shared<NTextbox>(qle::currentGame(), NTYPE_TEXTBOX, L"box", 200, 100, 1);
    ASSERT_TRUE(box->getCurrentTextState().loadSkin(qle::currentGame(), L"skin.png", 10, 20));
    const sSprite* oldSkin = box->getCurrentTextState().getSkin();
    engine.setLine(2);
    auto* pushed = dynamic_cast<sTextbox*>(pushNewTransformable(box));
    ASSERT_NE(pushed, nullptr);
    ASSERT_NE(pushed->getSkin(), nullptr);
    EXPECT_NE(pushed->getSkin(), oldSkin); // moving the new state's skin leaves the older line's alone
    centerEntityOrigin(box);
    sTextbox& text = box->getCurrentTextState();
    EXPECT_EQ(text.getOrigin(), sf::Vector2f(50, 25));
    EXPECT_EQ(text.getSkin()->getOrigin(), sf::Vector2f(50, 25));
    EXPECT_EQ(text.getSkin()->getTransform().transformPoint(0, 0), sf::Vector2f(10, 20));
    EXPECT_EQ(oldSkin->getOrigin(), sf::Vector2f(0, 0));
}
