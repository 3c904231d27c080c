// Scripts that never wait (a jump loop within a script or back to the script itself): the frame must go
// on, the window must close, and neither the log nor global0.xml may be written without bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/DebugLog.h"
#include "../host/X11Probe.h"

namespace {

struct LoopCase {
    const char* name;
    const char* script;
};

void PrintTo(const LoopCase& c, std::ostream* out) {
    *out << c.name;
}

const char* const kReported = "has been read for more than";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class RunawayScript : public ::testing::TestWithParam<LoopCase> {};

void runFrames(std::chrono::milliseconds howLong, int& frames) {
    const auto end = std::chrono::steady_clock::now() + howLong;
    while (std::chrono::steady_clock::now() < end) {
        UpdateRenderWindow();
        ++frames;
    }
}

TEST_P(RunawayScript, FramesGoOnTheWindowClosesAndTheFilesStayBounded) {
    qltest::GameFixture game("MsgboxScript=\"\"");
    qltest::writeFile(game.dir() / "Scripts/start.txt", GetParam().script);
    game.start(); // returns: a read that never waits is cut at its time budget
    ASSERT_TRUE(qle::currentGame().SysVars());
    const qltest::fs::path logFile = game.dir() / "debug.txt";

    // Until the loop is reported (a few reads), then two more seconds: the log must stop growing.
    int frames = 0;
    for (int i = 0; i < 50 && qltest::readFile(logFile).find(kReported) == std::string::npos; ++i) {
        runFrames(std::chrono::milliseconds(200), frames);
        qle::DebugLog::flush();
    }
    const std::string reported = qltest::readFile(logFile);
    ASSERT_NE(reported.find(kReported), std::string::npos) << "the loop was never reported";
    EXPECT_NE(reported.find("script:start.txt line:"), std::string::npos);
    runFrames(std::chrono::seconds(2), frames);
    EXPECT_GT(frames, 20) << "the frame must keep running while the script loops";
    qle::DebugLog::flush();
    const std::string later = qltest::readFile(logFile);
    // Unbounded, the loop wrote megabytes of log a second and global0.xml on every pass.
    EXPECT_LT(later.size() - reported.size(), 64u * 1024) << "the reported loop goes on quietly";
    EXPECT_EQ(count(later, kReported), 1u) << "the loop is reported once";

    qltest::X11Probe x;
    x.requestClose(qle::currentGame().pRenderWindow->getSystemHandle());
    for (int i = 0; i < 2000 && !getGameOver(); ++i) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(getGameOver()) << "closing the window ends a game whose script loops";
    DestroyRenderWindow(); // closes the log
    EXPECT_LE(count(qltest::readFile(logFile), "[Parser::SaveCurReadlineTracker] SAVED"), 10u)
        << "global0.xml is written once a read at most";
}

// A script that saves and calls itself: each call is read at once, inside the caller's line, so every level
// is a read within a read. The frame's read budget holds across them: one read stops after a few levels and
// the frames go on (drawn, taking input) until the depth limit ends the chain. Each level timing only itself
// once ran all 63 levels of saves in one frame of three seconds. The engine clock moves 8 ms at each reading,
// so the budget runs out after the same work on any machine: a level alone reads the clock a few times
// (well within the budget), a few levels together use it up.
TEST(RunawayCalls, ASelfCallingScriptThatSavesSharesTheFramesBudget) {
    qltest::GameFixture game("MsgboxScript=\"\"");
    qltest::writeFile(game.dir() / "Scripts/start.txt", "script r0.txt\n");
    qltest::writeFile(game.dir() / "Scripts/r0.txt", "quickSave\nscript r0.txt\n");
    int64_t clock = 0;
    qle::platform::setClockForTesting([&clock] { return clock += 8; });
    game.start();
    const char* const kDeep = "scripts called 64 deep";
    qle::DebugLog::flush();
    const qltest::fs::path logFile = game.dir() / "debug.txt";
    EXPECT_EQ(qltest::readFile(logFile).find(kDeep), std::string::npos) << "the whole chain ran in one read";
    ASSERT_TRUE(qle::currentGame().NParser());
    EXPECT_LT(qle::currentGame().NParser()->size(), qle::NParser::kMaxDepth / 4);
    int frames = 0;
    for (; frames < 2000 && qltest::readFile(logFile).find(kDeep) == std::string::npos; ++frames) {
        UpdateRenderWindow();
        qle::DebugLog::flush();
    }
    EXPECT_GT(frames, 3) << "the chain is spread over frames";
    EXPECT_NE(qltest::readFile(logFile).find(kDeep), std::string::npos) << "the chain reaches the limit";
    qle::platform::setClockForTesting({});
    DestroyRenderWindow();
}

INSTANTIATE_TEST_SUITE_P(JumpLoops, RunawayScript,
                         ::testing::Values(LoopCase{"BookmarkLoop", "bookmark b1\njump b1\n"},
                                           LoopCase{"ScriptLoop", "jump start.txt\n"}),
                         [](const ::testing::TestParamInfo<LoopCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
