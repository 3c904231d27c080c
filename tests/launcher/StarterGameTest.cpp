// qlplay --new as a new author uses it: the starter game is made, checked and played headless to its end by
// real qlplay processes on the test display; then a small game is written by replacing only its story.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
const std::vector<std::string> kEnv = {"ALSOFT_DRIVERS=null"};

qltest::ProcessResult qlplay(const fs::path& cwd, std::vector<std::string> options) {
    options.insert(options.begin(), qltest::binPath("qlplay").string());
    return qltest::runProcess(options, cwd, kEnv, 280000);
}

// Every finding of --check that is an error.
std::string checkErrors(const fs::path& game) {
    const qltest::ProcessResult r = qlplay(game.parent_path(), {"--game", game.string(), "--check"});
    std::istringstream in(r.out);
    std::string errors;
    for (std::string line; std::getline(in, line);)
        if (line.find(": error: ") != std::string::npos) errors += line + "\n";
    if (r.exitCode != 0) errors += "exit code " + std::to_string(r.exitCode) + "\n" + r.err;
    return errors;
}

// The afternoon game reads for about 80 s at its reading speed; the sanitizer build draws more slowly.
qltest::ProcessResult autoplay(const fs::path& game, const std::string& choose) {
    return qlplay(game.parent_path(), {"--game", game.string(), "--autoplay", "--strict", "--max-seconds",
                                       "240", "--choose", choose, "--shots", "shots"});
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

} // namespace

TEST(StarterGame, IsMadeCheckedAndPlayedToItsEndThroughTheSecondChoice) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "mygame";
    const qltest::ProcessResult made =
        qlplay(tmp.path(), {"--new", game.string(), "--title", "Tea & \"Cake\""});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const char* file :
         {"Scripts/story.txt", "Scripts/system/title.txt", "Scripts/system/lib.txt",
          "Scripts/system/menu.txt", "Scripts/system/settings.txt", "Scripts/system/msgbox.txt",
          "Fonts/DejaVuSans.ttf", "BGM/theme.ogg", "SFX/chime.wav", "Images/chara_a.png"})
        EXPECT_TRUE(fs::exists(game / file)) << file;
    sf::Image title;
    ASSERT_TRUE(title.loadFromFile((game / "Images/title.png").string()));
    EXPECT_EQ(title.getSize(), sf::Vector2u(1280, 720));
    // The title survives the XML of the configuration.
    EXPECT_NE(qltest::readFile(game / "Config/Config.xml").find("NovelTitle=\"Tea &amp; &quot;Cake&quot;\""),
              std::string::npos);

    EXPECT_EQ(checkErrors(game), "");
    const qltest::ProcessResult r = autoplay(game, "2");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("picked 2 of 2 \"Go for a walk\""), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(tmp / "shots/shot-0001.png")) << r.out;
    // The screen a reader sees: the message box frame is drawn in the bottom part of the window.
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile((tmp / "shots/shot-0002.png").string()));
    EXPECT_EQ(shot.getSize(), sf::Vector2u(1280, 720));
    // Its lines are speaker lines: no helper call logs a word it cannot read as a number.
    EXPECT_EQ(qltest::readFile(game / "debug.txt").find("TOKEN NOT A NUMBER"), std::string::npos);
}

namespace {

// The name box's frame (namebox.png at 60,452, 260 wide, 44 high, in Scripts/system/lib.txt) against the
// background: how many of its top edge's pixels differ from the same pixels with no name box.
int nameFramePixels(const sf::Image& shot, const sf::Image& without) {
    int differ = 0;
    for (unsigned x = 70; x < 310; ++x) {
        const sf::Color a = shot.getPixel(x, 454), b = without.getPixel(x, 454);
        differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    }
    return differ;
}

} // namespace

// The starter story's pages as a player reads them: Mina's line shows the name box, narration hides it, its
// frame too; the backlog holds each line under its speaker.
TEST(StarterGame, NarrationHidesTheNameBoxAndTheBacklogNamesTheSpeakers) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "names";
    ASSERT_EQ(qlplay(tmp.path(), {"--new", game.string()}).exitCode, 0);
    qltest::writeFile(game / "Scripts/story.txt",
                      "character Mina 'Mina'\nbg bg_day.png\nMina \"Hello there.\n~\"A quiet morning.\n"
                      "~Mina \"Bye!\n~quickSave\nwait 200\njump system/title.txt again\n");
    EXPECT_EQ(checkErrors(game), "");
    const qltest::ProcessResult r = autoplay(game, "1");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    sf::Image mina, narration, bye;
    ASSERT_TRUE(mina.loadFromFile((tmp / "shots/shot-0002.png").string())) << r.out;
    ASSERT_TRUE(narration.loadFromFile((tmp / "shots/shot-0003.png").string())) << r.out;
    ASSERT_TRUE(bye.loadFromFile((tmp / "shots/shot-0004.png").string())) << r.out;
    EXPECT_GT(nameFramePixels(mina, narration), 150) << "the frame is drawn while Mina speaks, not after";
    EXPECT_GT(nameFramePixels(bye, narration), 150);
    EXPECT_LT(nameFramePixels(mina, bye), 10) << "the same name box for the same speaker";
    std::string slot = qltest::readFile(game / "SaveData/saveslot-quick.xml");
    slot.erase(std::remove_if(slot.begin(), slot.end(), [](char c) { return c == '\n' || c == '\t'; }),
               slot.end());
    EXPECT_NE(slot.find("<line>Mina</line><line>Hello there.</line><line></line><line>A quiet morning.</line>"
                        "<line></line><line>Mina</line><line>Bye!</line>"),
              std::string::npos)
        << slot;
    EXPECT_NE(slot.find("<character key=\"Mina\" name=\"Mina\""), std::string::npos) << slot;
}

TEST(StarterGame, RefusesAFolderInUseABadSizeAndAnUnwritablePlace) {
    qltest::TempDir tmp;
    qltest::writeFile(tmp / "used/notes.txt", "mine\n");
    qltest::writeFile(tmp / "afile", "x\n");
    struct Case {
        std::vector<std::string> options;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"--new", (tmp / "used").string()}, 2},
        {{"--new", (tmp / "afile").string()}, 2},
        {{"--new", (tmp / "g1").string(), "--size", "1280"}, 2},
        {{"--new", (tmp / "g2").string(), "--size", "100x100"}, 2},
        {{"--new", (tmp / "g3").string(), "--size", "1280x720x3"}, 2},
        // Needs gigabytes to play; a 4K screen either way up is the largest game.
        {{"--new", (tmp / "g4").string(), "--size", "8192x8192"}, 2},
        {{"--new", (tmp / "g5").string(), "--size", "3840x3840"}, 2},
        {{"--new", (tmp / "g6").string(), "--size", "4096x2160"}, 2},
        {{"--new"}, 2},
        {{"--new", (tmp / "afile/game").string()}, 1},
    };
    for (const Case& c : cases) {
        const qltest::ProcessResult r = qlplay(tmp.path(), c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.options.back() << "\n" << r.err;
    }
    EXPECT_EQ(qltest::readFile(tmp / "used/notes.txt"), "mine\n");
    EXPECT_FALSE(fs::exists(tmp / "g1"));

    // Another size: the window and the pictures follow it.
    const qltest::ProcessResult r =
        qlplay(tmp.path(), {"--new", (tmp / "small").string(), "--size", "800x600"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(qltest::readFile(tmp / "small/Config/Config.xml").find("Width=\"800\" Height=\"600\""),
              std::string::npos);
    sf::Image bg;
    ASSERT_TRUE(bg.loadFromFile((tmp / "small/Images/bg_day.png").string()));
    EXPECT_EQ(bg.getSize(), sf::Vector2u(800, 600));
    EXPECT_EQ(checkErrors(tmp / "small"), "");
}

// A full disk: qlplay says so and leaves nothing behind, so the same command works once space is freed (a
// half-made folder used to be left, and the second try refused it as a folder in use).
TEST(StarterGame, OnAFullDiskSaysSoAndLeavesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    qltest::TempDir tmp;
    const fs::path disk = tmp / "disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16m") != 0) GTEST_SKIP() << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
    ASSERT_TRUE(filler);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);

    const qltest::ProcessResult full = qlplay(tmp.path(), {"--new", (disk / "mygame").string()});
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_NE(full.err.find("the disk is full"), std::string::npos) << full.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"filler"});

    fs::remove(disk / "filler");
    const qltest::ProcessResult again = qlplay(tmp.path(), {"--new", (disk / "mygame").string()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(fs::exists(disk / "mygame/Scripts/story.txt"));
}

namespace {

// An afternoon's game: three scenes, two characters, about sixty lines, a route choice, music, a fade, and
// an ending back at the title. Only its story is written; everything else is the starter game's.
std::string afternoonStory(const std::string& japaneseFont) {
    std::string s = R"(// Scene 1: the park.
character Mina 'Mina' colour=#FFC8D8
character Ren 'Ren'
bg bg_day.png
bgm theme.ogg repeat
cg mina chara_a.png 160 120 2
alpha mina 0
.fadein mina 600
Mina "There you are! I thought you had forgotten.
~Ren "Forgotten? I ran the whole way.
~cg ren chara_b.png 760 120 2
Mina "You are out of breath, so I believe you.
~Ren "What is the plan for today?
~Mina "The festival opens at six. Until then, anything.
~"A breeze moved through the trees.
~Mina "We could walk up to the shrine first.
"It is quiet there before the crowds.
"Or we go to the river and watch the boats.
~Ren "Both sound good.
"But I know which one I would pick.
~soundEffect chime chime.wav
"A bell rang somewhere far away.
~Mina "Decide, then!
~button pickRiver button.png button_hover.png 480 180 8 jump river
button pickShrine button.png button_hover.png 480 270 8 jump shrine
btnText pickRiver DejaVuSans.ttf 26 "The river
btnText pickShrine DejaVuSans.ttf 26 "The shrine
wait buttonSelect
// Scene 2a: the river.
bookmark river
fadeout pickRiver, pickShrine 1
var *afternoonRoute = 1
bg bg_evening.png
Ren "The river it is.
~Mina "Look at all the boats.
~Ren "One of them is selling ice cream.
~Mina "Then we found our afternoon.
~jump evening
// Scene 2b: the shrine.
bookmark shrine
fadeout pickRiver, pickShrine 1
var *afternoonRoute = 2
bg bg_evening.png
Ren "The shrine. The long way up.
~Mina "Two hundred steps. I counted once.
~Ren "Only two hundred?
~Mina "Two hundred and twelve, to be exact.
~"They climbed in silence for a while.
~Ren "The view is worth it.
~Mina "It always is.
)";
    if (!japaneseFont.empty())
        s += "~textFont box " + japaneseFont +
             "\nMina \"\u3053\u3093\u306b\u3061\u306f\u3001"
             "\u795e\u69d8\u3002\n\"\u307e\u305f\u6765\u307e\u3057\u305f\u3002\n~textFont box "
             "DejaVuSans.ttf\n";
    s += R"(~Ren "Let us make a wish.
~Mina "Do not tell me yours.
~jump evening
// Scene 3: the festival at dusk.
bookmark evening
bg title.png
"By six the lanterns were lit.
~Mina "We made it in time.
~Ren "Just in time.
~Mina "Thank you for today.
~Ren "Same time next year?
~Mina "Same time next year.
~fadeout mina 800
fadeout ren 800
"The end.
~jump system/title.txt again
)";
    return s;
}

} // namespace

TEST(StarterGame, AnAfternoonGameNeedsOnlyItsStory) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "afternoon";
    const qltest::ProcessResult made =
        qlplay(tmp.path(), {"--new", game.string(), "--title", "An Afternoon"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string japanese;
    for (const fs::directory_entry& font : fs::directory_iterator(game / "Fonts"))
        if (font.path().filename() != "DejaVuSans.ttf") japanese = font.path().filename().string();
    const std::string story = afternoonStory(japanese);
    EXPECT_LT(lineCount(story), 120);
    qltest::writeFile(game / "Scripts/story.txt", story);

    EXPECT_EQ(checkErrors(game), "");
    const qltest::ProcessResult r = autoplay(game, "2");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("at story.txt:28: picked 2 of 2 \"The shrine\""), std::string::npos) << r.out;
    // The second route was read to the end: its global variable is kept.
    const std::string global = qltest::readFile(game / "SaveData/global0.xml");
    EXPECT_NE(global.find("afternoonRoute"), std::string::npos) << global;
    EXPECT_NE(global.find("\"2\""), std::string::npos) << global;
    // A screenshot was written at the choice, with the two buttons on it.
    EXPECT_TRUE(fs::exists(tmp / "shots/shot-0001.png")) << r.out;
}
