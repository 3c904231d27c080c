// The frame on a real window under the test display: pacing, clearing, the close request, message-box
// answers and the main-thread task queue.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "support/NHelper.h"
#include "services/Game.h"
#include "../host/X11Probe.h"

namespace {

// Steps the engine's clock by hand so that a test second is exactly 1000 updates of 1 ms.
struct ManualClock {
    int64_t now = 5'000'000;
    ManualClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~ManualClock() { qle::platform::setClockForTesting({}); }
};

void runFrames(ManualClock& clock, int updates) {
    for (int i = 0; i < updates; ++i) {
        qle::play::UpdateEngine(qle::currentGame(), true, true);
        ++clock.now;
    }
}

// Updates until the next frame has been presented, then waits until the X server has shown it.
void presentFrame(ManualClock& clock) {
    const int64_t presented = qle::play::frameStats(qle::currentGame()).framesPresented;
    for (int i = 0; i < 100 && qle::play::frameStats(qle::currentGame()).framesPresented == presented; ++i)
        runFrames(clock, 1);
    EXPECT_GT(qle::play::frameStats(qle::currentGame()).framesPresented, presented)
        << "no frame was presented";
    EXPECT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
}

TEST(Frame, PacingCapsDrawnFramesWhileUpdatesRunEveryCall) {
    ManualClock clock;
    qltest::GameFixture game;
    game.start();
    ASSERT_TRUE(qle::currentGame().SysVars());

    runFrames(clock, 2001); // the second full second is counted at update 2001
    EXPECT_EQ(qle::currentGame().SysVars()->updatesLastSecond, 1000);
    EXPECT_LE(qle::currentGame().SysVars()->framesLastSecond, 72);
    EXPECT_GE(qle::currentGame().SysVars()->framesLastSecond, 70);

    // While a save slot is written every update is a frame (the screenshot must not wait).
    qle::currentGame().SysVars()->saveLoadStatus = qle::SaveLoadStatus::saving;
    runFrames(clock, 2000); // one full second spent writing the slot
    EXPECT_EQ(qle::currentGame().SysVars()->framesLastSecond,
              qle::currentGame().SysVars()->updatesLastSecond);
}

TEST(Frame, OnTheRealClockWithTheLaunchersSleepFramesStayPaced) {
    qltest::GameFixture game;
    game.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2300);
    while (std::chrono::steady_clock::now() < end && !getGameOver()) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const qle::NovelState& state = *qle::currentGame().SysVars();
    EXPECT_LE(state.framesLastSecond, 72);
    EXPECT_GT(state.framesLastSecond, 0);
    EXPECT_GT(state.updatesLastSecond, 2 * state.framesLastSecond) << "updates are not paced, frames are";
}

TEST(Frame, WindowShowsTheClearColour) {
    // A display of its own: a window of a test running beside this one would cover the pixels read back.
    qltest::PrivateDisplay display;
    ManualClock clock;
    qltest::GameFixture game;
    game.start();
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());
    const Window w = qle::currentGame().pRenderWindow->getSystemHandle();

    presentFrame(clock);
    EXPECT_EQ(x.pixel(w, 160, 120), 0x000000u) << "default clear colour is opaque black";

    qle::currentGame().SysVars()->clearColour.set(sf::Color(200, 40, 10), false);
    presentFrame(clock);
    for (const auto& [px, py] : {std::pair{0, 0}, {160, 120}, {319, 239}})
        EXPECT_EQ(x.pixel(w, px, py), 0xC8280Au) << px << "," << py;
}

struct CloseCase {
    const char* name; // the test name's last part
    const char* settings;
    const char* logLine;
};

// Test names and failure messages show the case's name, not the bytes of its pointers.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(FrameClose, ClosingTheWindowEndsTheGameWithoutAMessageBoxScript) {
    ManualClock clock;
    qltest::GameFixture game(GetParam().settings);
    game.start();
    qltest::X11Probe x;
    x.requestClose(qle::currentGame().pRenderWindow->getSystemHandle());
    for (int i = 0; i < 200 && !getGameOver(); ++i) {
        qle::play::UpdateEngine(qle::currentGame(), true, true);
        ++clock.now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(getGameOver());
    EXPECT_TRUE(qle::currentGame().pRenderWindow->isOpen())
        << "a close request never closes the window itself";
    DestroyRenderWindow(); // closes the log
    EXPECT_NE(qltest::readFile(game.dir() / "debug.txt").find(GetParam().logLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxScript, FrameClose,
    ::testing::Values(CloseCase{"NotSet", "", "\nWARNING: MSG SCRIPT NOT SET: GAME END\n"},
                      CloseCase{"Missing", "MsgboxScript=\"absent.txt\"",
                                "\nERROR: MSG SCRIPT DOES NOT EXIST: GAME END\n"}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

TEST(Frame, EndGameAnswerEndsTheGameOnlyOnYes) {
    using qle::MessageBoxAnswer;
    const std::pair<MessageBoxAnswer, bool> answers[] = {
        {MessageBoxAnswer::yes, true}, {MessageBoxAnswer::no, false}, {MessageBoxAnswer::none, false}};
    for (const auto& [answer, ends] : answers) {
        ManualClock clock;
        qltest::GameFixture game;
        game.start();
        qle::NovelState& state = *qle::currentGame().SysVars();
        state.messageBox.kind = qle::MessageBoxKind::endGame;
        state.messageBox.answer = answer;
        runFrames(clock, 3);
        const int asked = static_cast<int>(answer);
        EXPECT_EQ(state.gameOver, ends) << "answer " << asked;
        // A "no" closes the box: a later "yes" meant for another box must not end the game.
        EXPECT_EQ(state.messageBox.isOpen(), answer != MessageBoxAnswer::no) << "answer " << asked;
        DestroyRenderWindow();
    }
}

TEST(Frame, QueuedTasksRunInOrderWithinOneFrame) {
    ManualClock clock;
    qltest::GameFixture game;
    game.start();
    std::vector<int> order;
    qle::currentGame().PostTask([&] {
        order.push_back(1);
        qle::currentGame().PostTask([&] { order.push_back(3); }); // posted while running: same frame
    });
    std::thread other([&] { qle::currentGame().PostTask([&] { order.push_back(2); }); });
    other.join();
    qle::play::UpdateEngine(qle::currentGame(), true, true);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
