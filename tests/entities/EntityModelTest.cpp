// Value histories per script line, the editor moving back, and what the frame loop does with the registry.
#include "host/Games.h"
#include "EntityTestSupport.h"

#include "play/Play.h"
#include "host/Wiring.h"
#include "commands/CmdHandlers.h"

using namespace qle;
using namespace enttest;
namespace cmd = qle::CmdHandlers;

namespace {

void images(TestEngine& engine) {
    engine.image("red.png", 10, 10, sf::Color::Red);
    engine.image("green.png", 10, 10, sf::Color::Green);
    engine.image("blue.png", 10, 10, sf::Color::Blue);
}

std::wstring imageOf(const std::wstring& entityName) {
    sSprite* s = spriteOf(entityName);
    return s ? s->getImageFileName() : L"(none)";
}

} // namespace

TEST(EntityModel, EditModeHistoriesFollowTheEditorLine) {
    REQUIRE_DISPLAY();
    TestEngine engine(false);
    images(engine);
    engine.setLine(3);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"red.png", L"0", L"0", L"1"});
    engine.setLine(5);
    cmd::ExecuteImage(qle::currentGame(), {L"image", L"c1", L"green.png"});
    cmd::ExecuteImage(qle::currentGame(),
                      {L"image", L"c1", L"blue.png"}); // running line 5 again replaces what it did
    auto sprite = std::static_pointer_cast<NSprite>(named(L"c1"));
    EXPECT_EQ(sprite->m_SpriteStates.size(), 2u);
    EXPECT_EQ(sprite->getCreatedLine(), 3);
    EXPECT_EQ(imageOf(L"c1"), L"blue.png");

    engine.setLine(10);
    sprite->setHidden(true);
    EXPECT_TRUE(sprite->isHidden()); // a value set at line 10 holds at line 10 ...
    engine.setLine(9);
    EXPECT_FALSE(sprite->isHidden()); // ... and is gone when the editor is at line 9
    engine.setLine(4);
    EXPECT_EQ(imageOf(L"c1"), L"red.png");
    engine.setLine(5);
    EXPECT_EQ(imageOf(L"c1"), L"red.png"); // trimmed away, not hidden: line 5 must run again
}

TEST(EntityModel, GameModeKeysGrowFromTheLineGameModeStartedAt) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    images(engine);
    engine.state().gameModeLine = 20;
    engine.setLine(2); // the editor line plays no part in game mode
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"c1", L"red.png", L"0", L"0", L"1"});
    auto e = named(L"c1");
    e->setLayer(4);
    e->setLayer(6);
    ASSERT_EQ(e->layer.size(), 1u); // set without append always writes gameModeLine + 1
    EXPECT_EQ(e->layer.firstLine(), 21);
    EXPECT_EQ(e->getLayer(), 6);
    Tween t(TWEEN_ROTATE, 0, 0, 1000, false);
    e->tweens.clear();
    e->addTween(t);
    e->addTween(t);
    EXPECT_EQ(e->tweens.firstLine(), 21);
    EXPECT_EQ(e->tweens.lastLine(), 22);
}

TEST(EntityModel, MovingBackUndoesALayerChangeAndRemovesLaterEntities) {
    REQUIRE_DISPLAY();
    TestEngine engine(false);
    images(engine);
    engine.setLine(3);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"early", L"red.png", L"0", L"0", L"1"});
    engine.setLine(6);
    cmd::ExecuteLayer(qle::currentGame(), {L"layer", L"early", L"4"}, -1);
    engine.setLine(12);
    cmd::ExecuteCG(qle::currentGame(), {L"cg", L"late", L"green.png", L"0", L"0", L"1"});
    EXPECT_EQ(layerNames(4), std::vector<std::wstring>{L"early"});
    ASSERT_NE(named(L"late"), nullptr);

    qle::currentGame().RemoveEntitiesFromLine(5);
    EXPECT_EQ(named(L"late"), nullptr);
    EXPECT_EQ(layerNames(1), std::vector<std::wstring>{L"early"}); // the layer change of line 6 is undone too
    EXPECT_TRUE(layerNames(4).empty());
    EXPECT_EQ(named(L"early")->getLayer(), 1);
    EXPECT_FALSE(engine.registry().hasLine(12));
    EXPECT_TRUE(engine.registry().hasLine(3));
}

TEST(EntityModel, BuryingDropsHiddenEntitiesAfterTheFrame) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    images(engine);
    for (const wchar_t* n : {L"P", L"H", L"Q", L"R"})
        cmd::ExecuteCG(qle::currentGame(), {L"cg", n, L"red.png", L"0", L"0", L"1"});
    named(L"H")->setHidden(true);
    qle::play::BuryEntities(qle::currentGame());
    EXPECT_EQ(layerNames(1), (std::vector<std::wstring>{L"P", L"R", L"Q"}));
    EXPECT_EQ(named(L"H"), nullptr);
    EXPECT_EQ(engine.registry().namedCount(), 3u);
}

TEST(EntityModel, NovelStateComesWithCameraWaitIconAndCursor) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("wait.png", 12, 12, sf::Color::White);
    qltest::writeFile(engine.dir() / "Config/Config.xml",
                      "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" />"
                      "<GameSettings sysWaitInputIcon=\"wait.png\" /></Tessary>\n");
    qle::startNovelState(true); // a fresh state that reads the icon setting
    Scene& reg = engine.registry();
    ASSERT_NE(reg.pCamera, nullptr);
    ASSERT_NE(reg.pWaitIcon, nullptr);
    ASSERT_NE(reg.pMouseCursor, nullptr);
    EXPECT_EQ(reg.pWaitIcon->getName(), L"__sysWaitUserInputIcon");
    EXPECT_EQ(reg.pWaitIcon->getNType(), NTYPE_WAIT_ICON);
    ASSERT_NE(reg.pWaitIcon->getCurrentSprite(), nullptr);
    EXPECT_EQ(reg.pWaitIcon->getCurrentSprite()->getImageFileName(), L"wait.png");
    EXPECT_EQ(reg.pMouseCursor->getName(), L"__sysMouseCursor");
    EXPECT_EQ(reg.pMouseCursor->getNType(), NTYPE_MOUSE_CURSOR);
    EXPECT_TRUE(reg.layers().empty() && reg.namedCount() == 0); // kept outside the scene's indexes
    // The camera starts as the identity, turning and zooming about the window centre.
    const sSprite* cam = reg.pCamera->getCurActiveEntity();
    EXPECT_EQ(cam->getOrigin(), sf::Vector2f(TestEngine::W / 2, TestEngine::H / 2));
    EXPECT_EQ(cam->getTransform().transformPoint(10, 20), sf::Vector2f(10, 20));
}
