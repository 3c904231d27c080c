// qlplay --autoplay as a game author runs it in CI: a real process on the test display, screenshots on
// disk, and an exit code that fails the build when the game logs an error.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
const std::vector<std::string> kEnv = {};
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A 320x240 game with a text box, a wait icon and the given script.
void makeGame(const fs::path& dir, const std::string& script) {
    qltest::writeFile(dir / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Auto\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"5\" sysAutoWait=\"50\" "
                      "sysWaitInputIcon=\"icon.png\" /></Tessary>\n");
    qltest::writeFile(
        dir / "Config/commands.xml",
        "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option name=\"buttonSelect\" "
        "custom=\"buttonSelect\" /></CmdOptions></Keywords></ScriptStrings>\n");
    qltest::writeFile(dir / "Scripts/start.txt", script);
    fs::create_directories(dir / "Images");
    sf::Image icon;
    icon.create(8, 8, sf::Color::White);
    ASSERT_TRUE(icon.saveToFile((dir / "Images/icon.png").string()));
    fs::create_directories(dir / "Fonts");
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
}

const char* const kBox = "textbox box 10 10 0 300 200 DejaVuSans.ttf 20\nuseTextbox box\ntextAutoWait on\n";

qltest::ProcessResult autoplay(const fs::path& game, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--game", game.string(),
                                     "--autoplay"};
    argv.insert(argv.end(), options.begin(), options.end());
    return qltest::runProcess(argv, game.parent_path(), kEnv, 60000);
}

} // namespace

TEST(Autoplay, PlaysToTheEndWritingOneShotPerLine) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    makeGame(tmp / "game", std::string(kBox) + "\"First line.\n~\"Second line.\n");
    const qltest::ProcessResult r = autoplay(tmp / "game", {"--shots", "shots", "--max-seconds", "30"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
    // The relative folder is taken from where qlplay was started, not from the game folder.
    const fs::path shots = tmp / "shots";
    for (const char* name : {"shot-0001.png", "shot-0002.png"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
        sf::Image shot;
        ASSERT_TRUE(shot.loadFromFile((shots / name).string())) << name;
        EXPECT_EQ(shot.getSize(), sf::Vector2u(320, 240));
        int lit = 0; // the finished line is drawn in the box
        for (unsigned y = 10; y < 60; ++y)
            for (unsigned x = 10; x < 310; ++x)
                if (shot.getPixel(x, y).r > 128) ++lit;
        EXPECT_GT(lit, 30) << name;
    }
    EXPECT_FALSE(fs::exists(shots / "shot-0003.png"));
}

// Without screenshots autoplay reads like skip mode: unread lines and a long timed wait pass at once, but a
// wait for a choice still holds until the game's timer picks; the read tracker then shows every line read
// except the one jumped over.
TEST(Autoplay, WithoutShotsReadsEveryLineAsSkipDoesAndStillWaitsForAChoice) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    std::string script = kBox; // lines 1-3
    for (int i = 4; i <= 303; ++i)
        script += "\"Line " + std::to_string(i) + " of the first part.\n";
    script += "~timer pickForMe 300 jump picked\nwait buttonSelect\n\"Never read.\n~bookmark picked\n"
              "var *picked = 1\nwait 30000\n"; // lines 304-309
    for (int i = 310; i <= 609; ++i)
        script += "\"Line " + std::to_string(i) + " of the second part.\n";
    makeGame(tmp / "game", script);
    const qltest::ProcessResult r = autoplay(tmp / "game", {"--max-seconds", "20"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
    const std::string global = qltest::readFile(tmp / "game/SaveData/global0.xml");
    EXPECT_NE(global.find("var_name=\"*picked\" var_val=\"1\""), std::string::npos) << global;
    EXPECT_NE(global.find("start=\"1\" end=\"305\""), std::string::npos) << global;
    EXPECT_NE(global.find("start=\"308\" end=\"609\""), std::string::npos) << global;
}

TEST(Autoplay, AnErrorFailsTheRunAndSaysWhere) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    makeGame(tmp / "game", std::string(kBox) + "\"Hello.\n~var x = nowhere\n");
    const qltest::ProcessResult r = autoplay(tmp / "game", {"--max-seconds", "30"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("script start.txt, line 5: ERROR: variable:'nowhere' does not exist"),
              std::string::npos)
        << r.err;
}

TEST(Autoplay, StopsAtTheTimeLimitWhenTheGameWaitsForever) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    makeGame(tmp / "game", std::string(kBox) + "\"Choose.\n~wait buttonSelect\n");
    const qltest::ProcessResult r = autoplay(tmp / "game", {"--max-seconds", "2"});
    ASSERT_FALSE(r.timedOut);
    // Not a success: a game stuck in a loop must fail a CI run.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.out.find("the time limit passed"), std::string::npos) << r.out;
}

TEST(Autoplay, RefusesAMalformedTimeLimit) {
    qltest::TempDir tmp;
    const qltest::ProcessResult r = autoplay(tmp.path(), {"--max-seconds", "soon"});
    EXPECT_EQ(r.exitCode, 2); // a usage error
    EXPECT_NE(r.err.find("--max-seconds needs a positive number"), std::string::npos) << r.err;
}

// Autoplay passes choices: it writes a screenshot of each choice and clicks the button --choose names for it
// (1 = the first in reading order: top to bottom, then left to right), the first once the list runs out;
// the summary says what it picked, with the button's caption.
TEST(Autoplay, PassesChoicesAsToldAndReportsThem) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    const std::string script = std::string(kBox) + // lines 1-3
                               "\"Where to?\n"
                               "~button a1 btn.png 20 100 5 jump beach\n"
                               "button a2 btn.png 20 160 5 jump festival\n"
                               "btnText a1 DejaVuSans.ttf 16 \"The beach\n"
                               "btnText a2 DejaVuSans.ttf 16 \"The festival\n"
                               "wait buttonSelect\n" // line 9
                               "bookmark beach\nvar *route = 1\njump second\n"
                               "bookmark festival\nvar *route = 2\n"
                               "bookmark second\nfadeout a1, a2\n"
                               "button b2 btn.png 160 100 5 jump c2\n" // line 17
                               "button b1 btn.png 20 100 5 jump c1\n"
                               "wait buttonSelect\n" // line 19
                               "bookmark c1\nvar *second = 1\njump end\n"
                               "bookmark c2\nvar *second = 2\n"
                               "bookmark end\n\"The end.\n";
    makeGame(tmp / "game", script);
    sf::Image button;
    button.create(120, 40, sf::Color::Green);
    ASSERT_TRUE(button.saveToFile((tmp / "game/Images/btn.png").string()));
    const qltest::ProcessResult r =
        autoplay(tmp / "game", {"--shots", "shots", "--choose", "2", "--max-seconds", "30", "--strict"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("qlplay: choice 1 at start.txt:9: picked 2 of 2 \"The festival\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("qlplay: choice 2 at start.txt:19: picked 1 of 2 \"b1\"\n"), std::string::npos)
        << r.out;
    const std::string global = qltest::readFile(tmp / "game/SaveData/global0.xml");
    EXPECT_NE(global.find("var_name=\"*route\" var_val=\"2\""), std::string::npos) << global;
    EXPECT_NE(global.find("var_name=\"*second\" var_val=\"1\""), std::string::npos) << global;
    // The second shot is the first choice: both of its buttons on screen.
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile((tmp / "shots/shot-0002.png").string())) << r.out;
    EXPECT_EQ(shot.getPixel(25, 105), sf::Color::Green) << r.out;
    EXPECT_EQ(shot.getPixel(25, 165), sf::Color::Green);
}

TEST(Autoplay, RefusesAMalformedChoiceList) {
    qltest::TempDir tmp;
    for (const char* bad : {"0", "2,,1", "two", "1,"}) {
        const qltest::ProcessResult r = autoplay(tmp.path(), {"--choose", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--choose needs choice numbers"), std::string::npos) << r.err;
    }
}
