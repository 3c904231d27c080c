// The demo played where players and CI runners really are: no sound device, a read-only install played by
// an unprivileged user, small and 16-bit screens, a logout or kill, two copies at once, the C locale, a
// folder name with spaces and non-ASCII letters. Each run is a real qlplay process on a real X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PlayerWorlds.h"

namespace {

namespace fs = std::filesystem;
using qltest::PlayerResult;
using qltest::PlayerRun;

// debug.txt of a whole demo play is about 20 KB; library messages once made it megabytes.
constexpr uintmax_t kLogBoundBytes = 100 * 1024;

std::string tail(const std::string& text) {
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

std::vector<std::string> baseEnv(const std::string& display) {
    std::vector<std::string> env = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

struct World {
    const char* name;
    std::vector<std::string> env; // added to the base environment (replacing what it names)
    int screenWidth = 0, screenHeight = 0, screenDepth = 0; // 0: the test display
    bool readOnlyAsNobody = false;
    const char* folder = "demo";
};

class DemoWorld : public ::testing::TestWithParam<World> {};

fs::path playerBinary(const World& world, const fs::path& tmp) {
    return world.readOnlyAsNobody ? qltest::qlplayForNobody(tmp) : qltest::binPath("qlplay");
}

TEST_P(DemoWorld, PlaysTheDemoToItsEnd) {
    const World& world = GetParam();
    if (world.readOnlyAsNobody && !qltest::isRoot())
        GTEST_SKIP() << "switching to the user nobody needs root";
    qltest::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path game = tmp / world.folder;
    std::string why;
    ASSERT_TRUE(qltest::prepareDemo(game, why)) << why;

    std::optional<qltest::VirtualDisplay> screen;
    // The unprivileged player holds no key to the test display: it gets a display of its own.
    if (world.screenWidth > 0 || world.readOnlyAsNobody) {
        const bool own = world.screenWidth > 0;
        screen.emplace(own ? world.screenWidth : 1280, own ? world.screenHeight : 720,
                       own ? world.screenDepth : 24);
        ASSERT_TRUE(screen->ok()) << "Xvfb did not start";
    }
    const std::string display = screen ? screen->name() : "";
    std::vector<std::string> env = baseEnv(display);
    env.insert(env.end(), world.env.begin(), world.env.end());

    fs::path dataFolder = game;
    const fs::path home = tmp / "home";
    if (world.readOnlyAsNobody) {
        fs::create_directories(home);
        ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
        env.push_back("HOME=" + home.string());
        env.push_back("XDG_DATA_HOME=");
        ASSERT_EQ(qltest::runProcess({"/bin/chmod", "-R", "a-w", game.string()}, tmp.path()).exitCode, 0);
    }
    const fs::path shots = tmp / "shots";
    fs::create_directories(shots);
    fs::permissions(shots, fs::perms::all);

    PlayerRun run;
    run.argv = {playerBinary(world, tmp.path()).string(),
                "--game",
                game.string(),
                "--autoplay",
                "--strict",
                "--shots",
                shots.string(),
                "--max-seconds",
                "120"};
    run.cwd = tmp.path();
    run.env = env;
    run.asNobody = world.readOnlyAsNobody;
    int widest = 0, tallest = 0;
    if (screen) {
        run.whileRunning = [&](pid_t, int) {
            int w = 0, h = 0;
            if (!qltest::windowSize(display, "Quillane Demo", w, h)) return;
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
        };
    }
    const PlayerResult r = qltest::runPlayer(run);

    EXPECT_FALSE(r.overMemory) << "resident memory passed " << qltest::kMemoryBoundKb << " kB";
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << "signal " << r.signal << "\n" << tail(r.err);
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(shots / "shot-0009.png")) << r.out;
    RecordProperty("peak_rss_kb", std::to_string(r.peakRssKb));

    if (world.readOnlyAsNobody) {
        EXPECT_FALSE(fs::exists(game / "debug.txt")) << "the read-only game folder was written";
        const fs::path root = home / ".local/share/quillane";
        ASSERT_TRUE(fs::is_directory(root)) << tail(r.err);
        dataFolder = fs::directory_iterator(root)->path();
        // Named after the game's title and its folder's path.
        EXPECT_EQ(dataFolder.filename().string().rfind("Quillane Demo: A Walk in the Park-", 0), 0u)
            << dataFolder;
        EXPECT_NE(r.err.find("cannot be written: saves, settings and debug.txt go to " + dataFolder.string()),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("[MSGBOX]"), std::string::npos)
            << "no message box for a folder it cannot write\n"
            << r.err;
    }
    ASSERT_TRUE(fs::exists(dataFolder / "debug.txt"));
    EXPECT_LT(fs::file_size(dataFolder / "debug.txt"), kLogBoundBytes);
    EXPECT_NE(qltest::readFile(dataFolder / "SaveData/global0.xml").find("var_name=\"*plays\" var_val=\"1\""),
              std::string::npos)
        << "the player's progress was not kept";
    if (world.screenWidth > 0 && world.screenWidth < 800) {
        EXPECT_GT(widest, 0) << "the window was never seen";
        EXPECT_LE(widest, world.screenWidth);
        EXPECT_LE(tallest, world.screenHeight);
    }
}

const World kWorlds[] = {
    {"NoSoundDevice", {"ALSOFT_DRIVERS=nodevice"}},
    {"ReadOnlyFolderPlayedByNobody", {}, 0, 0, 0, true},
    {"SmallScreen640x480", {}, 640, 480, 24},
    {"SixteenBitScreen", {}, 1024, 768, 16},
    {"CLocale", {"LANG=C", "LC_ALL=C"}},
    {"FolderNameWithSpacesAndLetters", {}, 0, 0, 0, false, "My G\xc3\xa4me \xe6\x97\xa5\xe6\x9c\xac"},
};

INSTANTIATE_TEST_SUITE_P(Environments, DemoWorld, ::testing::ValuesIn(kWorlds),
                         [](const ::testing::TestParamInfo<World>& param) {
                             return std::string(param.param.name);
                         });

// A demo played by a person: it waits at its first line until the player clicks.
PlayerRun playerAt(const fs::path& game, const std::string& display,
                   std::vector<std::string> extraArgs = {}) {
    PlayerRun run;
    run.argv = {qltest::binPath("qlplay").string(), "--game", game.string()};
    run.argv.insert(run.argv.end(), extraArgs.begin(), extraArgs.end());
    run.cwd = game.parent_path();
    run.env = baseEnv(display);
    run.timeoutMs = 60000;
    return run;
}

bool readLinesKept(const fs::path& game) {
    return qltest::readFile(game / "SaveData/global0.xml").find("<start-end ") != std::string::npos;
}

TEST(Environments, AStopBySignalEndsLikeAClose) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        qltest::TempDir tmp;
        const fs::path game = tmp / "demo";
        std::string why;
        ASSERT_TRUE(qltest::prepareDemo(game, why)) << why;
        PlayerRun run = playerAt(game, "");
        run.whileRunning = [&](pid_t pid, int elapsed) {
            if (elapsed > 3000) kill(pid, signal);
        };
        const PlayerResult r = qltest::runPlayer(run);
        EXPECT_EQ(r.exitCode, 0) << "signal " << r.signal << "\n" << tail(r.err);
        EXPECT_TRUE(readLinesKept(game)) << "the read-text record was lost";
        EXPECT_NE(qltest::readFile(game / "debug.txt").find("CloseEngine"), std::string::npos);
    }
}

TEST(Environments, ALostDisplaySavesAndFails) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "demo";
    std::string why;
    ASSERT_TRUE(qltest::prepareDemo(game, why)) << why;
    qltest::VirtualDisplay screen(1024, 768, 24);
    ASSERT_TRUE(screen.ok());
    PlayerRun run = playerAt(game, screen.name());
    run.whileRunning = [&](pid_t, int elapsed) {
        if (elapsed > 3000) screen.kill();
    };
    const PlayerResult r = qltest::runPlayer(run);
    EXPECT_EQ(r.exitCode, 5) << "signal " << r.signal << "\n" << tail(r.err);
    EXPECT_NE(r.err.find("the connection to the display was lost"), std::string::npos) << r.err;
    EXPECT_TRUE(readLinesKept(game)) << "the read-text record was lost";
}

TEST(Environments, ASecondCopyIsRefusedAndLeavesTheFirstAlone) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "demo";
    std::string why;
    ASSERT_TRUE(qltest::prepareDemo(game, why)) << why;
    std::optional<PlayerResult> second;
    std::string firstLogBefore;
    PlayerRun first = playerAt(game, "");
    first.whileRunning = [&](pid_t pid, int elapsed) {
        if (elapsed < 3000 || second) return;
        firstLogBefore = qltest::readFile(game / "debug.txt");
        second = qltest::runPlayer(playerAt(game, ""));
        kill(pid, SIGTERM);
    };
    const PlayerResult r = qltest::runPlayer(first);
    EXPECT_EQ(r.exitCode, 0) << tail(r.err);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->exitCode, 4) << second->err;
    EXPECT_NE(second->err.find("another copy of this game is already running"), std::string::npos)
        << second->err;
    // The first copy's log goes on from where it was, not started again by the second.
    const std::string log = qltest::readFile(game / "debug.txt");
    ASSERT_FALSE(firstLogBefore.empty());
    EXPECT_EQ(log.compare(0, firstLogBefore.size(), firstLogBefore), 0);
}

TEST(Environments, TwoCopiesAllowedAtOnceLoseNoGlobalIncrement) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "counter";
    qltest::writeFile(game / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Counter\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "/><GameSettings /></Tessary>\n");
    // The count exists before both start. A copy's reads see global data as it last read or wrote it, so two
    // copies both creating the variable at the same moment would each set their own start value: the
    // second `var *count = 0` is a change of its own, and it wins over the other's first step.
    qltest::writeFile(
        game / "SaveData/global0.xml",
        "<?xml version=\"1.0\"?>\n<GlobalVars><var var_name=\"*count\" var_val=\"0\" /></GlobalVars>\n");
    std::string script = "if *count >= 1 here counted\nvar *count = 0\nbookmark counted\n";
    for (int i = 0; i < 20; ++i)
        script += "var *count += 1\nwait 60\n";
    qltest::writeFile(game / "Scripts/start.txt", script);

    // With screenshots autoplay keeps the game's pauses, so the two copies really play at the same time.
    PlayerRun run = playerAt(game, "", {"--autoplay", "--allow-second", "--max-seconds", "60", "--shots"});
    PlayerRun otherRun = run;
    run.argv.push_back((tmp / "shots1").string());
    otherRun.argv.push_back((tmp / "shots2").string());
    std::optional<PlayerResult> other;
    std::thread second([&] { other = qltest::runPlayer(otherRun); });
    const PlayerResult r = qltest::runPlayer(run);
    second.join();
    EXPECT_EQ(r.exitCode, 0) << tail(r.err);
    EXPECT_EQ(other->exitCode, 0) << tail(other->err);
    EXPECT_NE(qltest::readFile(game / "SaveData/global0.xml").find("var_name=\"*count\" var_val=\"40\""),
              std::string::npos)
        << qltest::readFile(game / "SaveData/global0.xml");
    // Each copy kept a log of its own.
    EXPECT_TRUE(fs::exists(game / "debug.txt"));
    EXPECT_TRUE(fs::exists(game / "debug.2.txt"));
}

} // namespace
