// The image commands on a real window: creation, re-use by name, layers, image changes, mirroring, clear.
#include "EntityTestSupport.h"

#include "commands/CmdHandlers.h"
#include "entities/EntityRegistry.h"

using namespace qle;
using namespace enttest;
namespace cmd = qle::CmdHandlers;

namespace {

const sf::Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

void standardImages(TestEngine& engine) {
    engine.image("red.png", 40, 30, kRed);
    engine.image("green.png", 40, 30, kGreen);
    engine.image("blue.png", 320, 240, kBlue);
    writeSplitPng(engine.dir() / "Images/split.png", 40, 30, kRed, kGreen);
}

// The on-screen top-left corner of a sprite state.
sf::Vector2f topLeft(const sSprite* s) {
    return s->getTransform().transformPoint(0, 0);
}

size_t countOfType(NType type) {
    return getEntitiesWithNType(qle::currentGame(), type, false).size();
}

} // namespace

TEST(ImageCommands, BackgroundIsReusedAndHidesTheOthers) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    standardImages(engine);
    cmd::ExecuteBg(qle::currentGame(), {L"bg", L"named", L"green.png"});
    cmd::ExecuteBg(qle::currentGame(), {L"bg", L"red.png"});
    EXPECT_TRUE(named(L"named")->isHidden()); // the unnamed form hides every other background
    cmd::ExecuteBg(qle::currentGame(), {L"bg", L"blue.png", L"noCam"});
    EXPECT_EQ(countOfType(NTYPE_BG), 2u);
    auto sysBg = named(L"sys_BG");
    ASSERT_NE(sysBg, nullptr);
    EXPECT_FALSE(sysBg->isHidden());
    EXPECT_FALSE(sysBg->isInCamera());
    EXPECT_EQ(sysBg->getCurActiveEntity()->getImageFileName(), L"blue.png");
    // A named background leaves the others as they are; a small picture is stretched over the view.
    cmd::ExecuteBg(qle::currentGame(), {L"bg", L"other", L"red.png"});
    EXPECT_FALSE(sysBg->isHidden());
    const sf::FloatRect bounds = spriteOf(L"other")->getGlobalBounds();
    EXPECT_EQ(bounds, sf::FloatRect(0, 0, TestEngine::W, TestEngine::H));
}

TEST(ImageCommands, CgReuseKeepsOneEntityAndShowsTheNewImageAtOnce) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    ManualClock clock;
    standardImages(engine);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"red.png", L"10", L"20", L"1"});
    auto first = named(L"c1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getColour().a, 1); // fades in from alpha 1 ...
    clock.now += 1;
    engine.frame();
    EXPECT_EQ(first->getColour().a, 255); // ... and is opaque at the next tween update
    EXPECT_TRUE(first->tweens.empty());

    Tween pending(TWEEN_MOVE, 0, double(clock.now), 5000, false);
    pending.setInitVals({0, 0}, true);
    pending.setDestVals({100, 100});
    first->addTween(pending);
    cmd::ExecuteCG(qle::currentGame(),
                   {L"cg", L"c1", L"green.png", L"-10", L"+20", L"2", L"noCam", L"ignored"});
    EXPECT_EQ(named(L"c1"), first);
    EXPECT_EQ(engine.registry().namedCount(), 1u);
    EXPECT_TRUE(layerNames(1).empty());
    EXPECT_EQ(layerNames(2), std::vector<std::wstring>{L"c1"});
    EXPECT_TRUE(first->tweens.empty()); // running tweens stop
    const sSprite* s = first->getCurActiveEntity();
    EXPECT_EQ(s->getImageFileName(), L"green.png");
    EXPECT_EQ(s->getColor().a, 255);
    EXPECT_EQ(topLeft(s), sf::Vector2f(-10, 20));
    EXPECT_EQ(s->getOrigin(), sf::Vector2f(20, 15)); // turns and zooms about the centre
    EXPECT_TRUE(first->isInCamera());                // 8 tokens: the option is only read from a 7-token line
}

TEST(ImageCommands, CgRejectsBadNumbersAndForeignNames) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    standardImages(engine);
    const std::vector<std::vector<std::wstring>> rejected = {
        {L"cg", L"c1", L"red.png", L"10.5", L"0", L"1"},        {L"cg", L"c1", L"red.png", L"0", L"0", L"x"},
        {L"cg", L"c1", L"red.png", L"99999999999", L"0", L"1"}, {L"cg", L"c1", L"red.png", L"0", L"0"},
        {L"cg", L"c1", L"missing.png", L"0", L"0", L"1"},
    };
    for (const auto& line : rejected)
        cmd::ExecuteCG(qle::currentGame(), line);
    EXPECT_EQ(engine.registry().namedCount(), 0u);
    EXPECT_TRUE(engine.registry().layers().empty() || layerNames(1).empty());

    auto box = std::make_shared<FakeEntity>(NTYPE_SFX, L"t1");
    ASSERT_TRUE(InsNovelEntity(qle::currentGame(), box, 4, L"t1"));
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"t1", L"red.png", L"0", L"0", L"1"});
    EXPECT_EQ(named(L"t1"), box);
    EXPECT_EQ(box->pushes, 0);
    EXPECT_FALSE(InsNovelEntity(qle::currentGame(), std::make_shared<FakeEntity>(NTYPE_CG, L"t1"), 1, L"t1"));
    EXPECT_EQ(named(L"t1"), box);
    EXPECT_TRUE(layerNames(1).empty());
}

TEST(ImageCommands, LayerOrderAndTheLayerCommand) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    standardImages(engine);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"a", L"red.png", L"0", L"0", L"5"});
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"b", L"red.png", L"0", L"0", L"2"});
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c", L"red.png", L"0", L"0", L"2"});
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"d", L"red.png", L"0", L"0", L"3"});
    std::vector<std::wstring> order;
    for (auto& [layerNo, list] : engine.registry().layers())
        for (auto& e : list)
            order.push_back(e->getName());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"b", L"c", L"d", L"a"}));

    cmd::ExecuteLayer(qle::currentGame(), {L"layer", L"b", L"3"}, -1);
    EXPECT_EQ(layerNames(2), std::vector<std::wstring>{L"c"});
    EXPECT_EQ(layerNames(3), (std::vector<std::wstring>{L"d", L"b"}));
    EXPECT_EQ(named(L"b")->getLayer(), 3);
    cmd::ExecuteLayer(qle::currentGame(), {L"layer", L"b", L"x"}, -1);
    cmd::ExecuteLayer(qle::currentGame(), {L"layer", L"nobody", L"1"}, -1);
    EXPECT_EQ(layerNames(3), (std::vector<std::wstring>{L"d", L"b"}));
    EXPECT_EQ(named(L"b")->getLayer(), 3);
}

TEST(ImageCommands, ImageKeepsPlacementAndInverseMirrorsThePixels) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    standardImages(engine);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"split.png", L"50", L"60", L"1"});
    cmd::ExecuteImage(qle::currentGame(), {L"image", L"nobody", L"red.png"}); // silently nothing
    cmd::ExecuteInverse(qle::currentGame(), {L"inverse", L"c1", L"mirror"});
    sSprite* s = spriteOf(L"c1");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->invertedHor);
    EXPECT_FALSE(s->invertedVer);
    EXPECT_EQ(s->getImageFileName(), L"split.png"); // a save re-applies the flip to the same file
    const sf::Image pixels = s->getTexture()->copyToImage();
    EXPECT_EQ(pixels.getPixel(2, 2), kGreen);
    EXPECT_EQ(pixels.getPixel(37, 2), kRed);
    // Flipping top to bottom keeps the left-right order; an unknown direction word flips nothing.
    cmd::ExecuteInverse(qle::currentGame(), {L"inverse", L"c1", L"flip"});
    cmd::ExecuteInverse(qle::currentGame(), {L"inverse", L"c1", L"sideways"});
    s = spriteOf(L"c1");
    EXPECT_TRUE(s->invertedVer);
    EXPECT_TRUE(s->invertedHor);
    EXPECT_EQ(s->getTexture()->copyToImage().getPixel(2, 27), kGreen);
    // In play the newest state changes in place (the history of play is never read).
    EXPECT_EQ(std::static_pointer_cast<NSprite>(named(L"c1"))->m_SpriteStates.size(), 1u);

    cmd::ExecuteImage(qle::currentGame(), {L"image", L"c1", L"missing.png"}); // the state stays as it was
    EXPECT_EQ(spriteOf(L"c1")->getImageFileName(), L"split.png");
    cmd::ExecuteImage(qle::currentGame(), {L"image", L"c1", L"blue.png"});
    s = spriteOf(L"c1");
    EXPECT_EQ(s->getImageFileName(), L"blue.png");
    EXPECT_EQ(s->getPosition(), sf::Vector2f(70, 75)); // placement and origin untouched
    EXPECT_EQ(s->getOrigin(), sf::Vector2f(20, 15));
    EXPECT_EQ(s->getTextureRect(), sf::IntRect(0, 0, 320, 240));
}

TEST(ImageCommands, ImageAndInverseIgnoreEntitiesWithoutImages) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    standardImages(engine);
    auto music = std::make_shared<FakeEntity>(NTYPE_BGM, L"theme");
    ASSERT_TRUE(InsNovelEntity(qle::currentGame(), music, 0, L"theme"));
    cmd::ExecuteImage(qle::currentGame(), {L"image", L"theme", L"red.png"});
    cmd::ExecuteInverse(qle::currentGame(), {L"inverse", L"theme", L"mirror"});
    EXPECT_EQ(music->pushes, 0);
    EXPECT_EQ(music->state.getTexture(), nullptr);
}

TEST(ImageCommands, ClearEmptiesTheSceneOnlyInGameMode) {
    REQUIRE_DISPLAY();
    for (bool gameMode : {true, false}) {
        TestEngine engine(gameMode);
        standardImages(engine);
        cmd::ExecuteBg(qle::currentGame(), {L"bg", L"blue.png"});
        cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"red.png", L"0", L"0", L"1"});
        cmd::ExecuteClear(qle::currentGame(), {L"clear"});
        EXPECT_EQ(engine.registry().namedCount(), gameMode ? 0u : 2u) << "gameMode " << gameMode;
        EXPECT_EQ(countOfType(NTYPE_CG), gameMode ? 0u : 1u) << "gameMode " << gameMode;
        EXPECT_NE(engine.registry().pCamera, nullptr);
        cmd::ExecuteRemove({L"remove", L"c1"}); // accepted, changes nothing
        EXPECT_EQ(countOfType(NTYPE_CG), gameMode ? 0u : 1u);
    }
}

// A loop that shows the same cg again pushed a state a pass in play, each holding the picture: the history
// and the pool's count of the picture grew without end (hundreds of megabytes in a minute). In play the
// newest state changes in place; the editor's states stay as they were.
TEST(ImageCommands, ReshowingACgInPlayKeepsOneStateAndOneHoldOfThePicture) {
    REQUIRE_DISPLAY();
    TestEngine engine(false);
    standardImages(engine);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"b2", L"green.png", L"22", L"552", L"803"});
    engine.setLine(2);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"b2", L"red.png", L"22", L"552", L"803"});
    const auto sprite = std::static_pointer_cast<NSprite>(named(L"b2"));
    const size_t editStates = sprite->m_SpriteStates.size();
    ASSERT_EQ(editStates, 2u);

    engine.state().gameMode = true; // a test play from line 2
    engine.state().gameModeLine = 2;
    long holds = 0;
    for (int pass = 1; pass <= 300; ++pass) {
        engine.setLine(3 + pass % 2);
        cmd::ExecuteCG(qle::currentGame(),
                       {L"cg", L"b2", pass % 2 ? L"blue.png" : L"red.png", L"22", L"552", L"803"});
        if (pass == 2) holds = spriteOf(L"b2")->m_pTexture.use_count();
    }
    EXPECT_EQ(sprite->m_SpriteStates.size(), editStates + 1);
    EXPECT_EQ(spriteOf(L"b2")->getImageFileName(), L"red.png");
    EXPECT_EQ(spriteOf(L"b2")->m_pTexture.use_count(), holds);
    EXPECT_EQ(sprite->m_SpriteStates.map().at(1).getImageFileName(), L"green.png");
    EXPECT_EQ(sprite->m_SpriteStates.map().at(2).getImageFileName(), L"red.png");
}
