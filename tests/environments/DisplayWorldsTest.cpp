// X servers players really meet: one without OpenGL (GLX), as many VNC servers and remote desktops are, and
// a desktop where an error box stands open when the session ends. Each run is a real qlplay or qledit-host
// process on a real Xvfb server.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "PlayerWorlds.h"

namespace {

namespace fs = std::filesystem;

void writeSmallGame(const fs::path& game, const std::string& title, const std::string& script) {
    qltest::writeFile(
        game / "Config/Config.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"" + title +
            "\" InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "/><GameSettings /></Tessary>\n");
    qltest::writeFile(game / "Scripts/start.txt", script);
}

struct GraphicsHost {
    const char* name;
    const char* program;
    int exitCode;
};

class WithoutGlx : public ::testing::TestWithParam<GraphicsHost> {};

// The graphics library crashed inside its window's constructor on such a server: now the host is told what
// is missing and qlplay exits with its no-display code.
TEST_P(WithoutGlx, SaysWhatIsMissingInsteadOfCrashing) {
    const GraphicsHost& host = GetParam();
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    writeSmallGame(game, "Plain", "\"Hello.\"\nwait\n");
    qltest::VirtualDisplay screen(1024, 768, 24, {"-extension", "GLX"});
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";

    qltest::PlayerRun run;
    run.argv = {qltest::binPath(host.program).string(), "--game", game.string()};
    run.cwd = tmp.path();
    run.env = {"DISPLAY=" + screen.name(), "QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    run.timeoutMs = 30000;
    const qltest::PlayerResult r = qltest::runPlayer(run);

    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, host.exitCode) << r.err;
    EXPECT_NE(r.err.find("no usable visual"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("has no GLX extension"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(game / "crash.txt"));
}

INSTANTIATE_TEST_SUITE_P(Hosts, WithoutGlx,
                         ::testing::Values(GraphicsHost{"Player", "qlplay", 5},
                                           GraphicsHost{"Editor", "qledit-host", 1}),
                         [](const ::testing::TestParamInfo<GraphicsHost>& param) {
                             return param.param.name;
                         });

class StopWithABoxOpen : public ::testing::TestWithParam<int> {};

// An error box is a modal window of its own; the game waits for its OK. A logout (SIGHUP, then SIGKILL
// moments later) or a service manager's stop must still end the game with its progress kept, as without a
// box.
TEST_P(StopWithABoxOpen, EndsTheGameWithinSecondsAndKeepsItsProgress) {
    const int signal = GetParam();
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    writeSmallGame(game, "Boxed", "var *seen = 1\njump nowhere\n\"Never read.\"\nwait\n");
    qltest::VirtualDisplay screen(1024, 768, 24);
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";

    qltest::PlayerRun run;
    run.argv = {qltest::binPath("qlplay").string(), "--game", game.string()};
    run.cwd = tmp.path();
    // Boxes as a player sees them: windows, not lines on standard error.
    run.env = {"DISPLAY=" + screen.name(), "QUILLANE_MSGBOX=window", "ALSOFT_DRIVERS=null"};
    run.timeoutMs = 40000;
    std::optional<std::chrono::steady_clock::time_point> sent;
    run.whileRunning = [&](pid_t pid, int) {
        // A game that ignores the signal ends as a logout ends it.
        if (sent && std::chrono::steady_clock::now() - *sent > std::chrono::seconds(10)) kill(pid, SIGKILL);
        int w = 0, h = 0;
        if (sent || !qltest::windowSize(screen.name(), "Quillane", w, h)) return;
        kill(pid, signal);
        sent = std::chrono::steady_clock::now();
    };
    const qltest::PlayerResult r = qltest::runPlayer(run);
    ASSERT_TRUE(sent.has_value()) << "the error box never opened\n" << r.err;
    const auto took = std::chrono::steady_clock::now() - *sent;

    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(r.exitCode, 0) << "signal " << r.signal << "\n" << r.err;
    EXPECT_NE(r.err.find("BOOKMARK:nowhere DOES NOT EXIST"), std::string::npos) << r.err;
    // The lines read are written at the close, as a close without a box writes them.
    EXPECT_NE(qltest::readFile(game / "SaveData/global0.xml").find("<start-end "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWithABoxOpen, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "Term" : "Hangup");
                         });

} // namespace
