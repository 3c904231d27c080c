// A game process killed outright in the middle of saving never costs the player the slot: a child saves the
// same slot over and over and is killed at random moments; the slot left behind always parses and loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <fcntl.h>
#include <pugixml.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "play/SaveSlots.h"
#include "services/Game.h"

namespace {

using namespace std::chrono_literals;

// Starts the game in a child process and saves slot 1 until killed. The child never returns into the test.
pid_t startSavingChild() {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    CreateRenderWindow(nullptr, 0, 320, 240, L"Kill test", L"start.txt", L"", L"application", 1);
    for (int i = 0; i < 5; ++i)
        UpdateRenderWindow();
    for (int n = 0;; ++n) {
        if (qle::currentGame().SysVars())
            qle::currentGame().SysVars()->variables[L"round"] = std::to_wstring(n);
        if (!qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1")) _exit(3);
    }
}

bool waitForFile(const qltest::fs::path& file, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!qltest::fs::exists(file)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(SaveSlotKill, KilledMidSaveLeavesALoadableSlotAndNoFileTakenForASlot) {
    qltest::GameFixture game{"MsgboxScript=\"\""};
    sf::Image red;
    red.create(16, 16, sf::Color::Red);
    qltest::fs::create_directories(game.dir() / "Images");
    ASSERT_TRUE(red.saveToFile((game.dir() / "Images/red.png").string()));
    qltest::writeFile(game.dir() / "Scripts/start.txt",
                      "cg hero red.png 40 30 2\nvar score = 7\n\"a line\\\n");
    const qltest::fs::path xml = game.dir() / "SaveData/saveslot1.xml";

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = startSavingChild();
        ASSERT_GT(child, 0);
        // The first round may kill the child before any save completed; the others kill it while it saves.
        if (round > 0) {
            ASSERT_TRUE(waitForFile(xml, 30s)) << "the child never saved";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % (round == 0 ? 400 : 60)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        if (qltest::fs::exists(xml)) {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_file(xml.c_str())) << "round " << round;
            sf::Image shot;
            EXPECT_TRUE(shot.loadFromFile((game.dir() / "SaveData/saveslot1.png").string()))
                << "round " << round;
        }
        // Whatever a killed save left lying around is named so that no slot lookup can take it for a slot.
        if (!qltest::fs::exists(game.dir() / "SaveData")) continue;
        for (const auto& entry : qltest::fs::directory_iterator(game.dir() / "SaveData")) {
            const std::string name = entry.path().filename().string();
            if (name == "saveslot1.xml" || name == "saveslot1.png" || name == "global0.xml" ||
                name == "global0.lock") // the lock two copies of a game take around global data
                continue;
            EXPECT_FALSE(std::regex_search(name, std::regex("^saveslot[^.]*\\.(xml|png)$"))) << name;
            EXPECT_NE(name.find(".tmp-"), std::string::npos) << name;
        }
    }

    game.start();
    for (int i = 0; i < 3; ++i)
        UpdateRenderWindow();
    ASSERT_TRUE(qle::currentGame().SysVars());
    qle::currentGame().SysVars()->variables[L"score"] = L"99";
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    EXPECT_EQ(qle::currentGame().SysVars()->variables[L"score"], L"7");
    EXPECT_FALSE(qle::currentGame().SysVars()->variables[L"round"].empty());
}

} // namespace
