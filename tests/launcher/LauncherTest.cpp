// qlplay as a player starts it: a real process, a real window under the test display, real files.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "../host/X11Probe.h"
#include "TestSupport.h"

namespace {

using qltest::fs::path;

const std::vector<std::string> kEnv = {"QUILLANE_MSGBOX=stderr"};

// A game folder with one Settings element (attributes as given) and an empty first script.
void makeGame(const path& dir, const std::string& settings) {
    qltest::writeFile(dir / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings " + settings +
                          " />\n\t<GameSettings />\n</Tessary>\n");
    qltest::writeFile(dir / "Scripts/start.txt", "\n");
}

std::string stdSettings(const std::string& title, const std::string& width = "320",
                        const std::string& mode = "Window") {
    return "NovelTitle=\"" + title + "\" InitialScript=\"start.txt\" Width=\"" + width +
           "\" Height=\"240\" ApplicationSize=\"" + mode + "\"";
}

// Runs qlplay in the background while the test looks at its window, then closes it as a player would.
struct RunningGame {
    std::future<qltest::ProcessResult> process;
    RunningGame(const std::vector<std::string>& argv, const path& cwd)
        : process(
              std::async(std::launch::async, [=] { return qltest::runProcess(argv, cwd, kEnv, 30000); })) {}
};

TEST(Launcher, OpensTheConfiguredWindowAndEndsCleanlyOnClose) {
    qltest::TempDir tmp;
    const path game = tmp / "My Game";
    makeGame(game, stdSettings("T", "320.9"));
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";

    RunningGame run({qltest::binPath("qlplay").string(), "--game", game.string()}, tmp.path());
    const Window w = x.waitForWindow("T -Quillane 1.0.3");
    ASSERT_NE(w, 0u) << "no window titled 'T -Quillane 1.0.3'";
    const XWindowAttributes attr = x.attributes(w);
    EXPECT_EQ(attr.width, 320); // 320.9 is truncated
    EXPECT_EQ(attr.height, 240);
    EXPECT_EQ(attr.map_state, IsViewable);
    // Centred on the screen, not left where the X server put it (half off a small screen).
    const XWindowAttributes screen = x.attributes(DefaultRootWindow(x.display()));
    EXPECT_EQ(attr.x, (screen.width - 320) / 2);
    EXPECT_EQ(attr.y, (screen.height - 240) / 2);
    x.requestClose(w);

    const qltest::ProcessResult result = run.process.get();
    EXPECT_FALSE(result.timedOut) << "the close request did not end the game";
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The log was closed, not cut off: everything up to the shutdown reached the file.
    const std::string log = qltest::readFile(game / "debug.txt");
    for (const char* line : {"\nDLL VERSION: 1.0.3\n", "Engine Usage: application \n", "\nOpenGL VERSION: ",
                             "Renderer: ", "GLSL version: ", "OpenGL depth_bits:", "Max Texture size:",
                             "\nWARNING: MSG SCRIPT NOT SET: GAME END\n", "\nCloseEngine \n"})
        EXPECT_NE(log.find(line), std::string::npos) << "debug.txt lacks: " << line << "\n" << log;
}

TEST(Launcher, StartedFromADllsFolderReadsTheGameOneLevelUp) {
    qltest::TempDir tmp;
    makeGame(tmp.path(), stdSettings("D"));
    qltest::fs::create_directories(tmp / "Dlls");
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());

    // Also a player whose LANG names a locale that is not installed: closing must still end the game.
    RunningGame run({"/usr/bin/env", "LC_ALL=xx_YY.UTF-8", qltest::binPath("qlplay").string()}, tmp / "Dlls");
    const Window w = x.waitForWindow("D -Quillane 1.0.3");
    ASSERT_NE(w, 0u) << "Config/Config.xml one level up was not used";
    x.requestClose(w);
    const qltest::ProcessResult result = run.process.get();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(qltest::readFile(tmp / "debug.txt").find("DLL VERSION: 1.0.3"), std::string::npos);
}

struct ConfigCase {
    const char* name;
    std::string config; // empty: no Config.xml at all
    const char* message;
};

TEST(Launcher, ConfigurationErrorsShowTheirMessageAndFail) {
    const std::string bad = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings ";
    const ConfigCase cases[] = {
        {"missing file", "", "[MSGBOX] Config.xml file not found. cur-directory:\n"},
        {"lower-case mode", bad + stdSettings("T", "320", "window") + "/></Tessary>",
         "[MSGBOX] NovleConfig.xml ApplicationSize incorrect\n"},
        {"no mode", bad + "NovelTitle=\"T\" Width=\"320\" Height=\"240\"/></Tessary>",
         "[MSGBOX] NovleConfig.xml ApplicationSize incorrect\n"},
        {"broken XML before the mode", bad + "NovelTitle=\"T\" Width=\"320",
         "[MSGBOX] NovleConfig.xml ApplicationSize incorrect\n"},
        {"title not UTF-8", bad + stdSettings("T\xff") + "/></Tessary>",
         "[MSGBOX] Config.xml NovelTitle is not valid UTF-8\n"},
        {"script not UTF-8",
         bad + "NovelTitle=\"T\" InitialScript=\"s\xc3(.txt\" ApplicationSize=\"Window\"/></Tessary>",
         "[MSGBOX] Config.xml InitialScript is not valid UTF-8\n"},
        {"zero width", bad + stdSettings("T", "abc") + "/></Tessary>",
         "[MSGBOX] Quillane cannot open its window: size 0x240"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        qltest::TempDir game;
        qltest::writeFile(game / "Scripts/start.txt", "\n");
        if (!c.config.empty()) qltest::writeFile(game / "Config/Config.xml", c.config);
        const qltest::ProcessResult result =
            qltest::runProcess({qltest::binPath("qlplay").string()}, game.path(), kEnv);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(Launcher, WithoutAReachableDisplayFailsWithAClearMessage) {
    qltest::TempDir game;
    makeGame(game.path(), stdSettings("T"));
    const std::string qlplay = qltest::binPath("qlplay").string();
    const std::vector<std::vector<std::string>> runs = {
        {"/usr/bin/env", "-u", "DISPLAY", qlplay},
        {"/usr/bin/env", "DISPLAY=:65000", qlplay},
    };
    for (const auto& argv : runs) {
        SCOPED_TRACE(argv[2]);
        const qltest::ProcessResult result = qltest::runProcess(argv, game.path(), kEnv);
        EXPECT_EQ(result.exitCode, 5) << result.err; // no display
        EXPECT_NE(result.err.find("[MSGBOX] "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    }
}

TEST(Launcher, HelpAndVersionAnswerWithoutStartingAGame) {
    const std::pair<const char*, const char*> cases[] = {
        {"--help", "usage: qlplay [--game DIR]"}, {"--version", "qlplay 1.0.3\n"}, {"-h", "exit codes: 0"}};
    for (const auto& [option, answer] : cases) {
        SCOPED_TRACE(option);
        qltest::TempDir empty; // no game here: nothing may look for one
        const qltest::ProcessResult r =
            qltest::runProcess({qltest::binPath("qlplay").string(), option}, empty.path(), kEnv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(answer), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(qltest::fs::exists(empty / "debug.txt"));
    }
    // A mistyped option, or a game folder without --game, is a usage error rather than a play of the
    // current folder's game.
    // Autoplay with a recording would write a file that does not replay.
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{"--autoplya"}, "unknown option --autoplya"},
        {{"mygame"}, "unexpected argument mygame (the game folder is given with --game)"},
        {{"--autoplay", "--record", "play.qlrec"}, "--autoplay cannot be combined with --record"}};
    for (const auto& [arguments, message] : mistakes) {
        const std::string argument = arguments[0];
        qltest::TempDir empty;
        std::vector<std::string> argv = {qltest::binPath("qlplay").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const qltest::ProcessResult r = qltest::runProcess(argv, empty.path(), kEnv);
        EXPECT_EQ(r.exitCode, 2) << argument;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(qltest::fs::exists(empty / "debug.txt")) << argument;
    }
}

TEST(Launcher, GameFolderArgumentMustExist) {
    qltest::TempDir tmp;
    const qltest::ProcessResult result = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--game", (tmp / "absent").string()}, tmp.path(), kEnv);
    EXPECT_EQ(result.exitCode, 2); // a usage error
    EXPECT_NE(result.err.find("cannot enter the game folder"), std::string::npos) << result.err;
}

} // namespace
