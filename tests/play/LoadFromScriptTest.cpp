// A slot loaded by a script line read during a frame replaces the whole parser stack while the old stack
// and its parser are still at work: neither may touch what is gone (the sanitizer build reports it), and
// the old script must not go on reading into the loaded game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "services/Game.h"

namespace {

const char* const kScript = "var *loads = 0\n"
                            "quickSave\n" // the slot resumes below this line
                            "var *loads += 1\n"
                            "if *loads >= 2 here end\n"
                            "wait 10\n"
                            "quickLoad\n" // read in a frame, after the wait
                            "var *leaked = 1\n"
                            "bookmark end\n"
                            "wait\n";

TEST(LoadFromScript, TheOldStackStopsAndTheLoadedGameGoesOn) {
    qltest::GameFixture game{"MsgboxScript=\"\""};
    qltest::writeFile(game.dir() / "Scripts/start.txt", kScript);
    game.start();
    for (int i = 0; i < 60 && qle::currentGame().SysVars(); ++i) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(qle::currentGame().SysVars());
    auto& variables = qle::currentGame().SysVars()->variables;
    EXPECT_EQ(variables[L"*loads"], L"2"); // the loaded game read on from the saved line
    EXPECT_EQ(variables.count(L"*leaked"), 0u) << "the replaced parser read the line after quickLoad";
}

} // namespace
