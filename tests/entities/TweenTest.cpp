// Tweens driven frame by frame with the engine clock stepped by the test.
#include "host/Games.h"
#include "EntityTestSupport.h"

#include "entities/Tween.h"

using namespace qle;
using enttest::ManualClock;
using enttest::TestEngine;

namespace {

Tween moveTween(uint8_t method, double start, double duration, std::vector<float> from,
                std::vector<float> to) {
    Tween t(TWEEN_MOVE, method, start, duration, false);
    t.setInitVals(from, true);
    t.setDestVals(to);
    return t;
}

std::shared_ptr<NCamera> camera() {
    return qle::currentGame().Entities().pCamera;
}
sf::Vector2f cameraPos() {
    return camera()->getCurActiveEntity()->getPosition();
}

} // namespace

struct EaseCase {
    uint8_t method;
    int64_t at;
    float expectedX;
};

TEST(Tween, EasingCurvesAtFixedTimes) {
    const EaseCase cases[] = {
        {0, 0, 0.f},      {0, 500, 50.f}, {0, 1000, 100.f}, {0, 1700, 100.f}, // linear, held after the end
        {1, 250, 6.25f},  {1, 500, 25.f},                                     // quadratic in
        {2, 250, 43.75f}, {2, 500, 75.f},                                     // quadratic out
        {3, 250, 12.5f},  {3, 500, 50.f}, {3, 750, 87.5f},                    // in and out
        {7, 500, 0.f},                                                        // unknown method computes 0
    };
    for (const EaseCase& c : cases) {
        TestEngine engine(true, false);
        ManualClock clock;
        const double start = static_cast<double>(clock.now);
        camera()->addTween(moveTween(c.method, start, 1000, {0, 0}, {100, 20}));
        clock.now += c.at;
        engine.frame();
        EXPECT_FLOAT_EQ(cameraPos().x, c.expectedX) << "method " << int(c.method) << " at " << c.at << " ms";
    }
}

TEST(Tween, EqualStartAndEndKeepsTheCurrentCoordinate) {
    TestEngine engine(true, false);
    ManualClock clock;
    camera()->getCurActiveEntity()->setPosition(7, 33);
    camera()->addTween(moveTween(0, double(clock.now), 1000, {0, 5}, {100, 5}));
    clock.now += 500;
    engine.frame();
    EXPECT_FLOAT_EQ(cameraPos().x, 50.f);
    EXPECT_FLOAT_EQ(cameraPos().y, 33.f);
}

TEST(Tween, OnePassThenErasedAfterItsEndValues) {
    TestEngine engine(true, false);
    ManualClock clock;
    Tween t = moveTween(0, double(clock.now), 1000, {0, 0}, {100, 100});
    t.setLoopMode(-1);
    t.setLoopCount(-1); // outside a loop block: loopMax 1
    camera()->addTween(t);
    clock.now += 999;
    engine.frame();
    EXPECT_EQ(camera()->tweens.size(), 1u);
    clock.now += 2;
    engine.frame();
    EXPECT_FLOAT_EQ(cameraPos().x, 100.f);
    EXPECT_TRUE(camera()->tweens.empty());
}

TEST(Tween, RestartLoopRunsForever) {
    TestEngine engine(true, false);
    ManualClock clock;
    Tween t = moveTween(0, double(clock.now), 1000, {0, 0}, {100, 0});
    t.setLoopMode(1);
    t.setLoopCount(-1);
    camera()->addTween(t);
    int64_t passStart = clock.now;
    for (int pass = 0; pass < 5; ++pass) {
        clock.now = passStart + 1001; // pass over: restarts from the start values
        engine.frame();
        EXPECT_FLOAT_EQ(cameraPos().x, 0.f) << "pass " << pass;
        passStart = clock.now;
        clock.now += 250;
        engine.frame();
        EXPECT_FLOAT_EQ(cameraPos().x, 25.f) << "pass " << pass;
    }
    EXPECT_EQ(camera()->tweens.size(), 1u);
}

TEST(Tween, PingPongCountsEachTurnAndFinishes) {
    TestEngine engine(true, false);
    ManualClock clock;
    Tween t = moveTween(0, double(clock.now), 1000, {0, 0}, {100, 0});
    t.setLoopMode(2);
    t.setLoopCount(2); // there and back twice: four pass ends
    ASSERT_EQ(t.loopMax, 4);
    camera()->addTween(t);
    // Each turn: at +250 ms into the pass the position is a quarter of the way from the pass's start.
    const float quarter[] = {25.f, 75.f, 25.f, 75.f};
    for (int turn = 0; turn < 4; ++turn) {
        clock.now += 250;
        engine.frame();
        EXPECT_FLOAT_EQ(cameraPos().x, quarter[turn]) << "turn " << turn;
        clock.now += 751; // pass over
        engine.frame();
        if (turn < 3) {
            EXPECT_EQ(camera()->tweens.size(), 1u) << "turn " << turn;
        }
    }
    EXPECT_TRUE(camera()->tweens.empty());
    EXPECT_FLOAT_EQ(cameraPos().x, 0.f); // ended where it started, after there and back twice
    EXPECT_EQ(camera()->getCurActiveEntity()->getPosition().y, 0.f);
}

TEST(Tween, ZeroDurationAndSkipReadingApplyTheEndAtOnce) {
    TestEngine engine(true, false);
    ManualClock clock;
    // Zero duration: the end values, erased once its moment has passed.
    camera()->addTween(moveTween(0, double(clock.now), 0, {0, 0}, {40, 60}));
    engine.frame();
    EXPECT_EQ(cameraPos(), sf::Vector2f(40, 60));
    clock.now += 1;
    engine.frame();
    EXPECT_TRUE(camera()->tweens.empty());
    // Zero duration going back and forth rests on its start values.
    Tween pingPong = moveTween(0, double(clock.now), 0, {5, 6}, {40, 60});
    pingPong.setLoopMode(2);
    camera()->addTween(pingPong);
    engine.frame();
    EXPECT_EQ(cameraPos(), sf::Vector2f(5, 6));
    camera()->tweens.clear();
    // Skip reading: a long non-looping tween lands on its end at its first run and is gone.
    engine.state().textReadMethod = qle::ReadMethod::skip;
    camera()->addTween(moveTween(0, double(clock.now), 5000, {0, 0}, {300, 200}));
    EXPECT_EQ(cameraPos(), sf::Vector2f(300, 200));
    EXPECT_TRUE(camera()->tweens.empty());
}

TEST(Tween, WrongValueListsAreSkipped) {
    TestEngine engine(true, false);
    ManualClock clock;
    camera()->getCurActiveEntity()->setPosition(11, 12);
    struct Case {
        uint8_t type;
        std::vector<float> from, to;
    } cases[] = {
        {TWEEN_MOVE, {}, {}},
        {TWEEN_MOVE, {1}, {2}},
        {TWEEN_ROTATE, {}, {90}},
        {TWEEN_ZOOM, {50}, {200}},
        {TWEEN_COLOUR, {1, 2, 3}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        Tween t(c.type, 0, double(clock.now), 100, false);
        t.setInitVals(c.from, true);
        t.setDestVals(c.to);
        camera()->addTween(t);
    }
    clock.now += 50;
    engine.frame();
    const sSprite* s = camera()->getCurActiveEntity();
    EXPECT_EQ(s->getPosition(), sf::Vector2f(11, 12));
    EXPECT_EQ(s->getRotation(), 0.f);
    EXPECT_EQ(s->getScale(), sf::Vector2f(1, 1));
}

TEST(Tween, EditorBehindTheTweenLineDropsOnePerFrame) {
    TestEngine engine(false, false);
    ManualClock clock;
    engine.setLine(12);
    camera()->addTween(moveTween(0, double(clock.now), 1000, {0, 0}, {100, 0}));
    engine.setLine(13);
    camera()->addTween(moveTween(0, double(clock.now), 1000, {0, 0}, {0, 100}));
    ASSERT_EQ(camera()->tweens.size(), 2u);
    engine.setLine(11);
    camera()->execTweens(11);
    EXPECT_EQ(camera()->tweens.size(), 1u);
    camera()->execTweens(11);
    EXPECT_TRUE(camera()->tweens.empty());
}

TEST(Tween, TargetsByTypeWordOrCommaList) {
    TestEngine engine(true, false);
    auto targets = Tween::getTweenEntitiesFull(qle::currentGame(), {L"camera"}, false);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].get(), camera().get());
    // "a, b, camera" names three targets; a name that does not exist is a null entry; no comma ends the list.
    targets = Tween::getTweenEntitiesFull(qle::currentGame(), {L"a,", L"camera,", L"b", L"c"}, false);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], nullptr);
    EXPECT_EQ(targets[1].get(), camera().get());
    EXPECT_EQ(targets[2], nullptr);
}
