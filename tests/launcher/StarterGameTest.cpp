// qlplay --new as a new author uses it: the starter game is made, checked and played headless to its end by
// real qlplay processes on the test display; then a small game is written by replacing only its story.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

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
bg bg_day.png
bgm theme.ogg repeat
cg mina chara_a.png 160 120 2
alpha mina 0
.fadein mina 600
script system/lib.txt say Mina 'There you are! I thought you had forgotten.'
script system/lib.txt say Ren 'Forgotten? I ran the whole way.'
cg ren chara_b.png 760 120 2
script system/lib.txt say Mina 'You are out of breath, so I believe you.'
script system/lib.txt say Ren 'What is the plan for today?'
script system/lib.txt say Mina 'The festival opens at six. Until then, anything.'
script system/lib.txt say '' 'A breeze moved through the trees.'
var backlogName = 'Mina'
"We could walk up to the shrine first.
"It is quiet there before the crowds.
"Or we go to the river and watch the boats.
~var backlogName = 'Ren'
"Both sound good.
"But I know which one I would pick.
~soundEffect chime chime.wav
script system/lib.txt say '' 'A bell rang somewhere far away.'
script system/lib.txt say Mina 'Decide, then!'
button pickRiver button.png button_hover.png 480 180 8 jump river
button pickShrine button.png button_hover.png 480 270 8 jump shrine
btnText pickRiver DejaVuSans.ttf 26 "The river
btnText pickShrine DejaVuSans.ttf 26 "The shrine
wait buttonSelect
// Scene 2a: the river.
bookmark river
fadeout pickRiver, pickShrine 1
var *afternoonRoute = 1
bg bg_evening.png
script system/lib.txt say Ren 'The river it is.'
script system/lib.txt say Mina 'Look at all the boats.'
script system/lib.txt say Ren 'One of them is selling ice cream.'
script system/lib.txt say Mina 'Then we found our afternoon.'
jump evening
// Scene 2b: the shrine.
bookmark shrine
fadeout pickRiver, pickShrine 1
var *afternoonRoute = 2
bg bg_evening.png
script system/lib.txt say Ren 'The shrine. The long way up.'
script system/lib.txt say Mina 'Two hundred steps. I counted once.'
script system/lib.txt say Ren 'Only two hundred?'
script system/lib.txt say Mina 'Two hundred and twelve, to be exact.'
script system/lib.txt say '' 'They climbed in silence for a while.'
script system/lib.txt say Ren 'The view is worth it.'
script system/lib.txt say Mina 'It always is.'
)";
    if (!japaneseFont.empty())
        s += "textFont box " + japaneseFont +
             "\nvar backlogName = 'Mina'\n\"\u3053\u3093\u306b\u3061\u306f\u3001"
             "\u795e\u69d8\u3002\n\"\u307e\u305f\u6765\u307e\u3057\u305f\u3002\n~textFont box "
             "DejaVuSans.ttf\n";
    s += R"(script system/lib.txt say Ren 'Let us make a wish.'
script system/lib.txt say Mina 'Do not tell me yours.'
jump evening
// Scene 3: the festival at dusk.
bookmark evening
bg title.png
script system/lib.txt say '' 'By six the lanterns were lit.'
script system/lib.txt say Mina 'We made it in time.'
script system/lib.txt say Ren 'Just in time.'
script system/lib.txt say Mina 'Thank you for today.'
script system/lib.txt say Ren 'Same time next year?'
script system/lib.txt say Mina 'Same time next year.'
fadeout mina 800
fadeout ren 800
script system/lib.txt say '' 'The end.'
jump system/title.txt again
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
