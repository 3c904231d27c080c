// X servers players really meet: one without OpenGL (GLX), as many VNC servers and remote desktops are, and
// a desktop where an error box stands open when the session ends. Each run is a real qlplay or qledit-host
// process on a real Xvfb server.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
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

} // namespace
