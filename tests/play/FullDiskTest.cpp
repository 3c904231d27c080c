// Writing to a full disk: a save slot, global0.xml and Config.xml that cannot be written are reported (the
// full disk as an ERROR, the file as a WARNING) and the previous file stays exactly as it was, with no
// temporary file left beside it. The disk is a real 64 KiB tmpfs mounted over the folders and filled up
// (skipped where mounting is not allowed), or, everywhere, the atomic writer's simulated full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/SaveSlots.h"
#include "script/Parser.h"
#include "services/ConfigStore.h"
#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/DebugLog.h"

namespace {

namespace fs = qltest::fs;

enum class Full { Tmpfs, Simulated };
enum class Writer { Slot, GlobalData, Config };

struct Case {
    const char* name;
    Writer writer;
    Full full;
};

// Mounts a small tmpfs over each folder, keeping the files the folder held; unmounted at the end.
class SmallDisks {
public:
    bool mount(const std::vector<fs::path>& folders) {
        for (const fs::path& folder : folders) {
            std::map<std::string, std::string> kept;
            for (const auto& entry : fs::directory_iterator(folder))
                kept[entry.path().filename().string()] = qltest::readFile(entry.path());
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
                reason = std::strerror(errno);
                return false;
            }
            m_mounts.push_back(folder);
            for (const auto& [name, content] : kept)
                qltest::writeFile(folder / name, content);
        }
        return true;
    }
    // Writes a filler file into each folder until the file system refuses more.
    void fill() {
        const std::string block(4096, 'x');
        for (const fs::path& folder : m_mounts) {
            std::FILE* f = std::fopen((folder / "filler").c_str(), "wb");
            ASSERT_TRUE(f);
            while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
            }
            std::fclose(f);
            std::FILE* probe = std::fopen((folder / "probe").c_str(), "wb");
            const bool refused = !probe || std::fputc('x', probe) == EOF || std::fflush(probe) != 0;
            if (probe) std::fclose(probe);
            fs::remove(folder / "probe");
            ASSERT_TRUE(refused) << folder << " still takes data";
        }
    }
    ~SmallDisks() {
        for (const fs::path& folder : m_mounts)
            umount2(folder.c_str(), MNT_DETACH);
    }
    std::string reason;

private:
    std::vector<fs::path> m_mounts;
};

class FullDisk : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { qle::simulateFullDiskForTesting(false); }

    std::string log() {
        qle::DebugLog::flush();
        return qltest::readFile(game.dir() / "debug.txt");
    }
    void runLine(const wchar_t* line) { qle::currentGame().CurParser()->RunTriggeredLine(line); }

    // Every file of the folder with its content (the filler left out).
    static std::map<std::string, std::string> contents(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "filler")
                files[entry.path().filename().string()] = qltest::readFile(entry.path());
        return files;
    }

    qltest::GameFixture game{"MsgboxScript=\"\""};
};

TEST_P(FullDisk, WriteFailsWithAnErrorAndThePreviousFileStaysByteForByte) {
    const Case c = GetParam();
    const fs::path saveData = game.dir() / "SaveData", config = game.dir() / "Config";
    fs::create_directories(saveData);
    qltest::writeFile(game.dir() / "Scripts/start.txt", "var *plays = 1\nwait\n");
    SmallDisks disks;
    if (c.full == Full::Tmpfs && !disks.mount({saveData, config}))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disks.reason;
    game.start();
    for (int i = 0; i < 5; ++i)
        UpdateRenderWindow();
    ASSERT_TRUE(qle::currentGame().SysVars());

    // The previous files, written the ordinary way.
    int32_t speed = 0;
    fs::path folder;
    switch (c.writer) {
    case Writer::Slot:
        ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
        folder = saveData;
        break;
    case Writer::GlobalData:
        ASSERT_TRUE(fs::exists(saveData / "global0.xml"));
        folder = saveData;
        break;
    case Writer::Config:
        ASSERT_TRUE(qle::config::writeGameSetting("textSpeed", 40));
        folder = config;
        break;
    }
    const auto before = contents(folder);

    if (c.full == Full::Tmpfs)
        disks.fill();
    else
        qle::simulateFullDiskForTesting(true);
    switch (c.writer) {
    case Writer::Slot:
        runLine(L"var score = 12");
        EXPECT_FALSE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
        break;
    case Writer::GlobalData:
        runLine(L"var *plays = 2");
        break;
    case Writer::Config:
        EXPECT_FALSE(qle::config::writeGameSetting("textSpeed", 75));
        break;
    }
    qle::simulateFullDiskForTesting(false);

    EXPECT_EQ(contents(folder), before); // same names (no temporary file left), same bytes
    const std::string text = log();
    // The cause in the player's words, then what was not written.
    EXPECT_NE(text.find("[Saving] ERROR: the disk is full: your progress cannot be saved"), std::string::npos)
        << text;
    const char* expected[] = {"the document could not be written",
                              "global variables and read lines not written",
                              "the setting textSpeed was not kept in Config.xml"};
    EXPECT_NE(text.find(expected[static_cast<int>(c.writer)]), std::string::npos) << text;
    if (c.writer == Writer::Config) { // the setting reads as the file still holds it
        ASSERT_TRUE(qle::config::readGameSetting("textSpeed", speed));
        EXPECT_EQ(speed, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk,
                         ::testing::Values(Case{"SlotOnTmpfs", Writer::Slot, Full::Tmpfs},
                                           Case{"GlobalDataOnTmpfs", Writer::GlobalData, Full::Tmpfs},
                                           Case{"ConfigOnTmpfs", Writer::Config, Full::Tmpfs},
                                           Case{"SlotSimulated", Writer::Slot, Full::Simulated},
                                           Case{"GlobalDataSimulated", Writer::GlobalData, Full::Simulated},
                                           Case{"ConfigSimulated", Writer::Config, Full::Simulated}),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

} // namespace
