// Particle emitters: where particles appear, how long they live, and the guards on odd settings.
#include <gtest/gtest.h>

#include "EntityTestSupport.h"
#include "entities/Particle.h"
#include "support/NHelper.h"

using enttest::ManualClock;
using enttest::TestEngine;

namespace {

// One emitter configuration per case; lifetimes use the units of ManualClock::now, since the
// expiry test moves the clock by exactly the lifetime.
struct Settings {
    int count, lifeMin, lifeMax;
    // Each particle is expected within centre ± spread on each axis, both ends included.
    sf::Vector2i centre, spread;
};

class Particles : public ::testing::Test {
protected:
    // Skips rather than fails without a display. Logging is on so the capping test can find its
    // messages in debug.txt, and the 2x2 white image is written under Particles/, where
    // loadParticleTexture finds "dot.png".
    void SetUp() override {
        if (!enttest::haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
        engine = std::make_unique<TestEngine>(false);
        engine->state().loggingEnabled = true;
        enttest::writeSolidPng(engine->dir() / "Particles/dot.png", 2, 2, sf::Color::White);
    }
    // Replaces any earlier emitter, so each loop case starts with no particles. The load uses
    // EXPECT because a function returning a reference cannot use a gtest ASSERT.
    qle::NParticle& emitter(const Settings& s) {
        particle = std::make_unique<qle::NParticle>(qle::currentGame(), L"", 0);
        EXPECT_TRUE(particle->loadParticleTexture(L"dot.png"));
        particle->setParticleInfo(s.count, 0, s.lifeMin, s.lifeMax, s.centre, s.spread, {0, 0});
        return *particle;
    }
    ManualClock clock;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<qle::NParticle> particle;
};

// Places lie in the inclusive square around the centre; both ends occur; reversed lifetime bounds are
// ordered rather than giving a zero or negative range.
TEST_F(Particles, AppearInsideTheSpreadAndLiveWithinTheirBounds) {
    // First case: 400 particles with x in 390..410 and y in 250..350. The second has no spread, so
    // every particle sits on (20, 30) and lives exactly 1000. The third gives the bounds reversed.
    const Settings cases[] = {
        {400, 500, 1500, {400, 300}, {10, 50}},
        {50, 1000, 1000, {20, 30}, {0, 0}},
        {400, 1500, 500, {0, 0}, {2, 2}}, // lifeMin above lifeMax
    };
    for (const Settings& s : cases) {
        qle::NParticle& e = emitter(s);
        e.Update();
        ASSERT_EQ(e.particles().size(), static_cast<size_t>(s.count));
        float minX = 1e9f, maxX = -1e9f;
        for (const qle::sParticle& p : e.particles()) {
            const sf::Vector2f at = p.getPosition();
            EXPECT_GE(at.x, s.centre.x - s.spread.x);
            EXPECT_LE(at.x, s.centre.x + s.spread.x);
            EXPECT_GE(at.y, s.centre.y - s.spread.y);
            EXPECT_LE(at.y, s.centre.y + s.spread.y);
            EXPECT_EQ(at.x, static_cast<float>(static_cast<int>(at.x))) << "whole pixels";
            EXPECT_GE(p.lifetime, std::min(s.lifeMin, s.lifeMax));
            EXPECT_LE(p.lifetime, std::max(s.lifeMin, s.lifeMax));
            minX = std::min(minX, at.x);
            maxX = std::max(maxX, at.x);
        }
        // In the first case, 400 positions over 21 possible columns must include both 390 and 410,
        // a difference of 20; the zero-spread case expects 0.
        EXPECT_EQ(maxX - minX, 2.f * static_cast<float>(s.spread.x)) << "both ends of the range occur";
    }
}

// With lifetime 1000, the particles still exist 1000 after their start. At 1001 one Update removes
// all ten, and the next Update spawns a new set whose start is the current clock.
TEST_F(Particles, ExpiredParticlesAreReplacedInTheNextUpdate) {
    qle::NParticle& e = emitter({10, 1000, 1000, {50, 50}, {40, 40}});
    e.Update();
    clock.now += 1000;
    e.Update();
    EXPECT_EQ(e.particles().size(), 10u) << "not over yet at exactly their lifetime";
    clock.now += 1;
    e.Update();
    EXPECT_EQ(e.particles().size(), 0u) << "all expired together";
    e.Update();
    ASSERT_EQ(e.particles().size(), 10u);
    EXPECT_EQ(e.particles().front().start, static_cast<double>(clock.now));
}

// Without a texture, setParticleInfo logs an error and Update creates nothing. A count of 1 << 30
// is reduced to kMaxCount, which the log reports as 10000.
TEST_F(Particles, WithoutTextureNothingHappensAndHugeCountsAreCapped) {
    qle::NParticle missing(qle::currentGame(), L"", 0);
    EXPECT_FALSE(missing.loadParticleTexture(L"none.png"));
    missing.setParticleInfo(5, 0, 1, 2, {0, 0}, {1, 1}, {0, 0});
    missing.Update();
    EXPECT_TRUE(missing.particles().empty());

    qle::NParticle& e = emitter({1 << 30, 10, 20, {0, 0}, {1 << 30, 1 << 30}});
    EXPECT_EQ(e.count(), qle::NParticle::kMaxCount);
    e.Update();
    EXPECT_EQ(e.particles().size(), static_cast<size_t>(qle::NParticle::kMaxCount));

    // debug.txt is read only after the close marker is logged, so the three messages are looked
    // for in the finished file.
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"__CLOSE_DEBUG_LOG__");
    const std::string log = qltest::readFile(engine->dir() / "debug.txt");
    EXPECT_NE(log.find("ERROR. texture does not exist:none.png"), std::string::npos);
    EXPECT_NE(log.find("[NParticle::setParticleInfo] ERROR: no texture loaded!"), std::string::npos);
    EXPECT_NE(log.find("capped to 10000"), std::string::npos);
}

} // namespace
