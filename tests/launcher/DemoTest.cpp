// The demo game plays from its title to its end without an error, as the README's demo command runs it on
// a machine without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {
namespace fs = std::filesystem;
}

TEST(Demo, PlaysToItsEndWithoutErrors) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "demo";
    const qltest::ProcessResult prepared = qltest::runProcess(
        {"/bin/bash", std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh", game.string()},
        tmp.path());
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    // Faster text and shorter pauses than a player wants; the script is the same.
    std::string config = qltest::readFile(game / "Config/Config.xml");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"sysTextSpeed=\"30\"", "sysTextSpeed=\"2\""},
          {"sysAutoWait=\"1500\"", "sysAutoWait=\"50\""}}) {
        const size_t at = config.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        config.replace(at, from.size(), to);
    }
    qltest::writeFile(game / "Config/Config.xml", config);

    const qltest::ProcessResult r =
        qltest::runProcess({qltest::binPath("qlplay").string(), "--game", game.string(), "--autoplay",
                            "--strict", "--shots", "shots", "--max-seconds", "120"},
                           tmp.path(), {"ALSOFT_DRIVERS=null"}, 180000);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
    // Title, four lines of the first scene, three of the park route, the ending.
    EXPECT_TRUE(fs::exists(tmp / "shots/shot-0009.png")) << r.out;
    // Every line of the log is formatted: the first lines are written before the game's state exists, when
    // the log keeps format texts as they are ("[Parser] CONSTRUCTOR: ... filename: \"%s\"").
    const std::string log = qltest::readFile(game / "debug.txt");
    for (const char* placeholder : {"%s", "%i", "%d", "%f"})
        EXPECT_EQ(log.find(placeholder), std::string::npos) << placeholder << " in\n" << log.substr(0, 3000);
    // The play count went to global0.xml.
    EXPECT_NE(qltest::readFile(game / "SaveData/global0.xml").find("var_name=\"*plays\" var_val=\"1\""),
              std::string::npos);
}
