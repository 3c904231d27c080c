// qlplay started on a small game reads its first script, calls a second one, and reports every line it does
// not understand with the script's name and the line number. Needs a display (run under xvfb-run).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "../host/X11Probe.h"
#include "TestSupport.h"

namespace {

// Environment for the child process. Message boxes go to standard error so none waits for a
// player, and OpenAL Soft uses its null backend so no sound device is needed.
const std::vector<std::string> kEnv = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};

// Rereads the whole file every 50 ms until it holds text or timeoutMs has passed. A timeout of
// 10000 ms gives about 200 reads. A line written in pieces matches once it is complete. Returns
// false on timeout.
bool waitForText(const qltest::fs::path& file, const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (qltest::readFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(QlplayScript, ReadsTheInitialScriptAndReportsUnknownCommands) {
    qltest::TempDir game;
    qltest::writeFile(
        game / "Config/Config.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings NovelTitle=\"Lines\" "
        "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
        "CommandFile=\"commands.xml\" />\n\t<GameSettings />\n</Tessary>\n");
    qltest::writeFile(
        game / "Config/commands.xml",
        "<ScriptStrings><Commands><c cmd=\"script\" name=\"call\" /></Commands></ScriptStrings>\n");
    qltest::writeFile(
        game / "Scripts/start.txt",
        "// the first line is a comment\n\nfrobnicate now\ncall sub.txt\nbookmark end\nlast_line\n");
    // After sub.txt, reading must go on in start.txt, as the expected curline:6 report for
    // last_line shows.
    qltest::writeFile(game / "Scripts/sub.txt", "sub_line one\nscript_fin\n");
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";

    // qlplay runs on another thread with a 30 s limit, so this thread can watch the window and the
    // log. The lambda captures game by reference, so every path calls run.get() before game goes
    // out of scope.
    auto run = std::async(std::launch::async, [&] {
        return qltest::runProcess({qltest::binPath("qlplay").string(), "--game", game.path().string()},
                                  game.path(), kEnv, 30000);
    });
    const Window w = x.waitForWindow("Lines -Quillane 1.0.3");
    if (w == 0) {
        // get() waits for the process to end, so its standard error can be shown in the failure.
        const qltest::ProcessResult result = run.get();
        FAIL() << "qlplay did not open the game's window: " << result.err;
    }
    // last_line is the final line, so its report means the whole script, sub.txt included, was
    // read.
    const bool readToEnd = waitForText(game / "debug.txt", "COMMAND:'last_line'", 10000);
    // Closing the window is how qlplay is told to end; the exit code is then expected to be 0.
    x.requestClose(w);
    const qltest::ProcessResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(readToEnd) << qltest::readFile(game / "debug.txt");

    const std::string log = qltest::readFile(game / "debug.txt");
    for (const char* line : {"UNKNOWN or INVALID COMMAND:'frobnicate' script-name:start.txt curline:3 \n",
                             "UNKNOWN or INVALID COMMAND:'sub_line' script-name:sub.txt curline:1 \n",
                             "UNKNOWN or INVALID COMMAND:'last_line' script-name:start.txt curline:6 \n"})
        EXPECT_NE(log.find(line), std::string::npos) << "debug.txt lacks: " << line << "\n" << log;
    // The comment line never reaches command dispatch.
    EXPECT_EQ(log.find("COMMAND:'//"), std::string::npos);
    EXPECT_EQ(log.find("COMMAND:'call'"), std::string::npos);
}
