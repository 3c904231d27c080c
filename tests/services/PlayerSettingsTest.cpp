// The player's settings kept apart from the authored Config.xml: a game that names a player settings file
// (Settings PlayerSettings) has every setting the player changes written there, read over Config.xml at
// start-up and by the sliders, and leaves Config.xml byte for byte as written; a game that names none (or
// a name outside the game) keeps the old write-back into Config.xml.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "host/Games.h"
#include "services/ConfigStore.h"
#include "services/Game.h"

namespace {

struct Case {
    const char* name;
    const char* settings;    // extra Settings attributes
    const char* writtenFile; // where the player's change lands
};

class PlayerSettings : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(PlayerSettings, ChangesLandInTheirFileAndAreReadOverTheAuthoredValues) {
    const Case c = GetParam();
    qltest::GameFixture game{std::string(c.settings) + " MsgboxScript=\"\""};
    qle::config::forgetConfigCache();
    const qltest::fs::path config = game.dir() / "Config/Config.xml";
    // An earlier play's choice, in the player's file: it wins over the authored value wherever one is named.
    qltest::writeFile(game.dir() / "SaveData/settings.xml",
                      "<?xml version=\"1.0\"?>\n<Tessary><GameSettings sysTextSpeed=\"35\" /></Tessary>\n");
    const std::string authored = qltest::readFile(config);
    game.start();
    const bool named = std::string(c.writtenFile) == "SaveData/settings.xml";
    ASSERT_TRUE(qle::currentGame().SysVars());
    EXPECT_EQ(qle::currentGame().SysVars()->sysTextSpeed, named ? 35 : 0);
    int32_t speed = -1;
    ASSERT_TRUE(qle::config::readGameSetting("sysTextSpeed", speed));
    EXPECT_EQ(speed, named ? 35 : 0);

    ASSERT_TRUE(qle::config::writeGameSetting("sysBgmVolume", 55));
    EXPECT_NE(qltest::readFile(game.dir() / c.writtenFile).find("sysBgmVolume=\"55\""), std::string::npos);
    int32_t volume = -1;
    ASSERT_TRUE(qle::config::readGameSetting("sysBgmVolume", volume));
    EXPECT_EQ(volume, 55);
    if (named) {
        EXPECT_EQ(qltest::readFile(config), authored);
        // The earlier choice is kept beside the new one.
        EXPECT_NE(qltest::readFile(game.dir() / "SaveData/settings.xml").find("sysTextSpeed=\"35\""),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerSettings,
    ::testing::Values(Case{"Named", "PlayerSettings=\"SaveData/settings.xml\"", "SaveData/settings.xml"},
                      Case{"None", "", "Config/Config.xml"},
                      Case{"OutsideTheGame", "PlayerSettings=\"../settings.xml\"", "Config/Config.xml"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
