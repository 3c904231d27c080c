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

// A message box is answered as a player who asked for it would: yes by default, or the answer --choose names
// (boxes are numbered along with choices). Autoplay once never answered one: a story with a question in it
// ran into its time limit.
TEST(Autoplay, AnswersMessageBoxesYesOrAsChosen) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    makeGame(tmp / "game", std::string(kBox) + "\"A question comes.\n"
                                               "~dialog \"Say yes?\" var *said = 1\n" // line 5
                                               "wait 10\n\"The end.\n");
    // The message-box script the configuration names, as the demo's: two answer buttons and a wait.
    std::string config = qltest::readFile(tmp / "game/Config/Config.xml");
    config.replace(config.find("CommandFile="), 0, "MsgboxScript=\"msgbox.txt\" ");
    qltest::writeFile(tmp / "game/Config/Config.xml", config);
    qltest::writeFile(tmp / "game/Config/commands.xml",
                      "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option "
                      "name=\"buttonSelect\" custom=\"buttonSelect\" /><option name=\"msgboxSelect\" "
                      "custom=\"msgboxSelect\" /></CmdOptions></Keywords></ScriptStrings>\n");
    qltest::writeFile(tmp / "game/Scripts/msgbox.txt",
                      "button ~no btn.png 20 100 41 msgvar no\n"
                      "button ~yes btn.png 160 100 41 msgvar yes\n"
                      "btnText ~yes DejaVuSans.ttf 16 \"Yes\n"
                      "wait msgboxSelect\n" // line 4
                      "fadeout ~no, ~yes 1\n");
    sf::Image button;
    button.create(120, 40, sf::Color::Green);
    ASSERT_TRUE(button.saveToFile((tmp / "game/Images/btn.png").string()));
    const struct {
        std::vector<std::string> options;
        const char* reported;
        bool said;
    } cases[] = {
        {{}, "qlplay: choice 1 at msgbox.txt:4: picked 2 of 2 \"Yes\" (message box \"Say yes?\")\n", true},
        {{"--choose", "1"}, "qlplay: choice 1 at msgbox.txt:4: picked 1 of 2 \"~no\" (message box", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
        fs::remove(tmp / "game/SaveData/global0.xml");
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--max-seconds", "20", "--strict"});
        const qltest::ProcessResult r = autoplay(tmp / "game", options);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reported), std::string::npos) << r.out;
        const std::string global = qltest::readFile(tmp / "game/SaveData/global0.xml");
        EXPECT_EQ(global.find("var_name=\"*said\" var_val=\"1\"") != std::string::npos, c.said) << global;
    }
}

// Every error counts, also one whose box repeats the box just shown (the same line failing in a loop):
// the count once said "1 error(s)" for fifty.
TEST(Autoplay, CountsEveryErrorNotEveryBox) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    makeGame(tmp / "game", std::string(kBox) + "var n = 0\nbookmark again\nvar x = nowhere\nvar n += 1\n"
                                               "if n < 50 here again\n\"Done.\n");
    const qltest::ProcessResult r = autoplay(tmp / "game", {"--max-seconds", "20"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("qlplay: 50 error(s) during play"), std::string::npos) << r.err;
}

TEST(Autoplay, RefusesAMalformedChoiceList) {
    qltest::TempDir tmp;
    for (const char* bad : {"0", "2,,1", "two", "1,"}) {
        const qltest::ProcessResult r = autoplay(tmp.path(), {"--choose", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--choose needs choice numbers"), std::string::npos) << r.err;
    }
}
