// Saving where it cannot be done: a full disk, and a read-only game whose player has no writable home. The
// player hears the cause once, in their words, however often the game saves, instead of a box of the
// engine's function names for each file of each save. Each run is the starter game played by qlplay.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PlayerWorlds.h"

namespace {

namespace fs = std::filesystem;

// A 64 KiB file system mounted over a folder and filled up; unmounted at the end.
class FullDisk {
public:
    bool mount(const fs::path& folder) {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            reason = std::strerror(errno);
            return false;
        }
        m_folder = folder;
        const std::string block(4096, 'x');
        std::FILE* f = std::fopen((folder / "filler").c_str(), "wb");
        if (!f) return false;
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
        return true;
    }
    ~FullDisk() {
        if (!m_folder.empty()) umount2(m_folder.c_str(), MNT_DETACH);
    }
    std::string reason;

private:
    fs::path m_folder;
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

struct SavingWorld {
    const char* name;
    bool fullDisk; // else: the game folder is read-only and the player (nobody) has no writable home
    const char* said;
};

class CannotSave : public ::testing::TestWithParam<SavingWorld> {};

TEST_P(CannotSave, SaysTheCauseOnceHoweverOftenTheGameSaves) {
    const SavingWorld& world = GetParam();
    if (!qltest::isRoot()) GTEST_SKIP() << "mounting a small disk and playing as the user nobody need root";
    qltest::TempDir tmp;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(tmp.path(), open);
    const fs::path game = tmp / "game";
    const qltest::ProcessResult made = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--new", game.string(), "--size", "640x480"}, tmp.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string config = qltest::readFile(game / "Config/Config.xml");
    const std::string initial = "InitialScript=\"system/title.txt\"";
    ASSERT_NE(config.find(initial), std::string::npos);
    config.replace(config.find(initial), initial.size(), "InitialScript=\"saves.txt\"");
    qltest::writeFile(game / "Config/Config.xml", config);
    std::string script = "script system/lib.txt screen\nvar *plays = 1\n";
    for (int i = 0; i < 6; ++i)
        script += "quickSave\n";
    qltest::writeFile(game / "Scripts/saves.txt", script + "endGame\n");

    qltest::VirtualDisplay screen(1024, 768, 24);
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    qltest::PlayerRun run;
    run.cwd = tmp.path();
    run.env = {"DISPLAY=" + screen.name(), "QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    run.timeoutMs = 60000;
    FullDisk disk;
    if (world.fullDisk) {
        ASSERT_TRUE(disk.mount(game / "SaveData")) << disk.reason;
        run.argv = {qltest::binPath("qlplay").string(), "--game", game.string()};
    } else {
        ASSERT_EQ(qltest::runProcess({"/bin/chmod", "-R", "a-w", game.string()}, tmp.path()).exitCode, 0);
        fs::create_directories(tmp / "home"); // root's: the player cannot write it
        fs::permissions(tmp / "home", open);
        run.env.push_back("HOME=" + (tmp / "home").string());
        run.env.push_back("XDG_DATA_HOME=");
        run.asNobody = true;
        run.argv = {qltest::qlplayForNobody(tmp.path()).string(), "--game", game.string()};
    }
    const qltest::PlayerResult r = qltest::runPlayer(run);

    EXPECT_EQ(r.exitCode, 0) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(count(r.err, "[MSGBOX]"), 1u) << r.err;
    EXPECT_NE(r.err.find(world.said), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, CannotSave,
    ::testing::Values(SavingWorld{"FullDisk", true, "the disk is full: your progress cannot be saved"},
                      SavingWorld{"NowhereToWrite", false, "nowhere to save: The game folder"}),
    [](const ::testing::TestParamInfo<SavingWorld>& param) { return std::string(param.param.name); });

// A process killed while it saved (a logout's SIGKILL, a crash) leaves the temporary files of the save
// beside the player's files. The next start removes those of processes that ended, and only those: a copy
// still playing keeps its own, and files the engine does not name so stay.
TEST(KilledWhileSaving, TheNextStartRemovesTheTemporaryFilesLeft) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    qltest::writeFile(game / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Kept\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "/><GameSettings /></Tessary>\n");
    qltest::writeFile(game / "Scripts/start.txt", "var *plays = 1\n");
    // A process that has ended, as the killed one has.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string dead = std::to_string(ended), alive = std::to_string(getpid());
    const std::vector<std::string> left = {
        "SaveData/saveslot1.xml.tmp-" + dead + "-Ab12Cd", "SaveData/saveslot1.png.tmp-" + dead + "-n3.png",
        "SaveData/global0.xml.tmp-" + dead + "-XyZ123", "Config/Config.xml.tmp-" + dead + "-Qw12er",
        "SaveData/saveslot-quick.xml.tmp-Lg01cy"}; // an older name
    const std::vector<std::string> kept = {
        "SaveData/global0.xml.tmp-" + alive + "-Zz99zz", // a copy playing
        "SaveData/saveslot-quick.xml.tmp-Fr35hy",        // older name, written now
        "SaveData/notes.tmp-backup.txt", "SaveData/saveslot2.xml"};
    for (const std::string& name : left)
        qltest::writeFile(game / name, "half a save");
    for (const std::string& name : kept)
        qltest::writeFile(game / name, "kept");
    fs::last_write_time(game / left.back(), fs::file_time_type::clock::now() - std::chrono::hours(2));

    qltest::PlayerRun run;
    run.argv = {qltest::binPath("qlplay").string(), "--game", game.string(), "--autoplay"};
    run.cwd = tmp.path();
    run.env = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    const qltest::PlayerResult r = qltest::runPlayer(run);

    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& name : left)
        EXPECT_FALSE(fs::exists(game / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(game / name)) << name;
    EXPECT_NE(qltest::readFile(game / "debug.txt").find("removed 5 temporary file(s)"), std::string::npos);
}

} // namespace
