// Recording a play and replaying it: the file format read and written, and a game played with real X
// input under --record, then replayed at full speed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "../host/X11Probe.h"
#include "TestSupport.h"
#include "play/Recording.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace rec = qle::play::recording;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every event kind a play needs goes to a line and back unchanged.
TEST(RecordingFormat, EventsRoundTrip) {
    const std::vector<std::string> lines = {"close",
                                            "resize 800 600",
                                            "focus 0",
                                            "focus 1",
                                            "enter",
                                            "leave",
                                            "text 12354",
                                            "key 57 0100",
                                            "keyup 36 1011",
                                            "wheel -1 10 20",
                                            "scroll 0 -1.5 10 20",
                                            "press 0 5 6",
                                            "release 1 5 6",
                                            "move -3 700",
                                            "pad 0 7",
                                            "padup 7 31",
                                            "padmove 1 7 -100",
                                            "padmove 0 0 37.5",
                                            "padon 3",
                                            "padoff 3"};
    for (const std::string& line : lines) {
        sf::Event event;
        std::string error, back;
        ASSERT_TRUE(rec::eventFromText(line, event, error)) << line << ": " << error;
        ASSERT_TRUE(rec::eventToText(event, back)) << line;
        EXPECT_EQ(back, line);
    }
}

// A damaged file is refused with the line that is wrong; the game is never started on it.
TEST(RecordingFormat, RefusesDamagedFilesWithTheLine) {
    const std::string head = "quillane-recording 1\nengine 1.0.3\ngame 00\nwindow 320 240\nseed 7\nstart 5\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "empty file"},
        {"a recording\n", "line 1: not a recording"},
        {"quillane-recording 9\n", "line 1: recording version 9"},
        {head + "e press 0 1 2\n", "line 7: an event before the first update"},
        {head + "u 16 -3\n", "line 7: bad clock step"},
        {head + "u 16\ne press 9 1 2\n", "line 8: malformed \"press\" event"},
        {head + "u 16\ne move 1 2 3\n", "line 8: malformed \"move\" event"},
        {head + "u 16\ne key 99999 0000\n", "line 8: malformed \"key\" event"},
        {head + "u 16\ne fly 1\n", "line 8: unknown event \"fly\""},
        {head + "u 16\ne pad 8 0\n", "line 8: malformed \"pad\" event"},
        {head + "u 16\ne pad 0 32\n", "line 8: malformed \"pad\" event"},
        {head + "u 16\ne padmove 0 8 1\n", "line 8: malformed \"padmove\" event"},
        {head + "u 16\ne padmove 0 1 nan\n", "line 8: malformed \"padmove\" event"},
        {head + "u 16\ne padmove 0 1 101\n", "line 8: malformed \"padmove\" event"},
        {head + "w 1 2 00000000 a.txt\n", "line 7: a checkpoint without its update"},
        {head + "u 1\nw 1 2 00000000 a.txt\nw 2 3 00000000 a.txt\n",
         "line 9: a checkpoint without its update"},
        {head + "window 0 240\n", "line 7: bad window size"},
        {head + "zzz\n", "line 7: unknown line \"zzz\""},
        {head + "file ../../.bashrc 1\n| x\n", "line 7: a file the replay does not take: ../../.bashrc"},
        {head + "file SaveData/global0.xml 2\n| <a/>\n", "line 8: the carried file ends early"},
        {head + "file SaveData/global0.xml 2\n| <a/>\nu 16\n", "line 9: the carried file ends early"},
    };
    for (const auto& c : cases) {
        rec::Recording recording;
        std::string error;
        EXPECT_FALSE(rec::parse(c.text, recording, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
    rec::Recording recording;
    std::string error;
    ASSERT_TRUE(rec::parse(head + "file Config/Config.xml 3\n| <a>\n|\n| </a>\n# trimmed by hand\nu 16 17\n"
                                  "e press 0 1 2\nw 1 4 0a0b0c0d two words.txt\n",
                           recording, error))
        << error;
    ASSERT_EQ(recording.files.size(), 1u);
    EXPECT_EQ(recording.files[0].text, "<a>\n\n</a>\n");
    ASSERT_EQ(recording.updates.size(), 2u);
    EXPECT_EQ(recording.updates[1].step, 17);
    EXPECT_EQ(recording.updates[1].events.size(), 1u);
    EXPECT_EQ(recording.updates[1].checkpoint.script, L"two words.txt");
    EXPECT_EQ(recording.updates[1].checkpoint.drawnAgo, -1); // version 1 does not say
    EXPECT_EQ(recording.header.seed, 7u);

    // Version 2's checkpoints say how many updates before the wait their frame was drawn.
    const std::string head2 = "quillane-recording 2" + head.substr(head.find('\n'));
    ASSERT_TRUE(rec::parse(head2 + "u 16 17\nw 1 4 0a0b0c0d 3 two words.txt\n", recording, error)) << error;
    EXPECT_EQ(recording.updates[1].checkpoint.drawnAgo, 3);
    EXPECT_EQ(recording.updates[1].checkpoint.script, L"two words.txt");
    EXPECT_EQ(rec::checkpointText(recording.updates[1].checkpoint), "w 1 4 0a0b0c0d 3 two words.txt\n");
    EXPECT_FALSE(rec::parse(head2 + "u 16\nw 1 4 0a0b0c0d two.txt\n", recording, error));
    EXPECT_EQ(error, "line 8: malformed checkpoint");
}

void makeGame(const fs::path& dir, const std::string& script) {
    qltest::writeFile(
        dir / "Config/Config.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Replay\" "
        "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
        "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"20\" sysWaitInputIcon=\"icon.png\" "
        "/></Tessary>\n");
    qltest::writeFile(
        dir / "Config/commands.xml",
        "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option name=\"buttonSelect\" "
        "custom=\"buttonSelect\" /></CmdOptions></Keywords></ScriptStrings>\n");
    qltest::writeFile(dir / "Scripts/start.txt", script);
    fs::create_directories(dir / "Fonts");
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
    fs::create_directories(dir / "Images");
    sf::Image button;
    button.create(120, 40, sf::Color::Green);
    ASSERT_TRUE(button.saveToFile((dir / "Images/btn.png").string()));
    sf::Image icon;
    icon.create(8, 8, sf::Color::White);
    ASSERT_TRUE(icon.saveToFile((dir / "Images/icon.png").string()));
}

// A global count of plays and a random roll shown on screen, a choice of two buttons, and a line on each
// route, then a mask transition.
const char* const kChoiceGame = "textbox box 10 10 0 300 80 DejaVuSans.ttf 20\n"
                                "useTextbox box\n"
                                "textAutoWait on\n"
                                "var roll = random 1000\n"
                                "var *plays += 1\n"
                                "\"Play {{*plays}}, rolled {{roll}}. Where to?\n"
                                "~button a1 btn.png 20 100 5 jump beach\n"
                                "button a2 btn.png 20 160 5 jump festival\n"
                                "wait buttonSelect\n" // line 9
                                "bookmark beach\n"
                                "\"The beach.\n"
                                "~jump end\n"
                                "bookmark festival\n"
                                "\"The festival.\n" // line 14
                                "~bookmark end\n"
                                "alphaFadein icon.png 300\n" // stepped unseen at full speed
                                "\"The end.\n"
                                "~wait\n";

qltest::ProcessResult replay(const fs::path& game, const fs::path& file, const fs::path& shots,
                             const fs::path& expected = {}) {
    std::vector<std::string> argv = {qltest::binPath("qlplay").string(),
                                     "--replay",
                                     file.string(),
                                     "--speed",
                                     "max",
                                     "--shots",
                                     shots.string()};
    if (!expected.empty()) argv.insert(argv.end(), {"--expect-shots", expected.string()});
    return qltest::runProcess(argv, game, {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"}, 60000);
}

std::vector<fs::path> shotsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool samePixels(const fs::path& a, const fs::path& b) {
    sf::Image x, y;
    return x.loadFromFile(a.string()) && y.loadFromFile(b.string()) && x.getSize() == y.getSize() &&
           std::equal(x.getPixelsPtr(), x.getPixelsPtr() + size_t{x.getSize().x} * x.getSize().y * 4,
                      y.getPixelsPtr());
}

// A recording cut short before its first update holds no play: replaying it is no match.
TEST(Replay, AHeaderAloneIsNoPlayThatMatched) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game, kChoiceGame);
    qltest::writeFile(tmp / "empty.rec", "quillane-recording 2\n");
    const qltest::ProcessResult r = replay(game, tmp / "empty.rec", tmp / "shots");
    EXPECT_EQ(r.exitCode, 6) << r.out << r.err;
    EXPECT_NE(r.err.find("the recording holds no play"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("matched"), std::string::npos) << r.out;
}

// A play with real clicks is recorded; two replays at full speed give the same frames at every wait and
// report that they matched; with a line of the script changed, the replay names the wait that differs.
TEST(Replay, RecordedClicksReplayTheSameFramesAndAnEditIsCaught) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game, kChoiceGame);
    // The player has played five times before: the recording carries that, and every replay starts there.
    qltest::writeFile(
        game / "SaveData/global0.xml",
        "<?xml version=\"1.0\"?>\n<GlobalVars><var var_name=\"*plays\" var_val=\"5\" /></GlobalVars>\n");
    const fs::path file = tmp / "play.rec";
    {
        qltest::PrivateDisplay display;
        qltest::X11Probe x;
        ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--record", file.string()};
        auto process = std::async(std::launch::async, [=] {
            return qltest::runProcess(argv, game, {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"}, 60000);
        });
        const Window window = x.waitForWindow("Replay -Quillane 1.0.3");
        ASSERT_NE(window, 0u);
        const std::string wid = std::to_string(window);
        const auto xdo = [&](std::vector<std::string> args) {
            args.insert(args.begin(), "/usr/bin/xdotool");
            const qltest::ProcessResult r = qltest::runProcess(args, tmp.path(), {}, 10000);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        };
        const auto clickAt = [&](const char* cx, const char* cy) {
            std::this_thread::sleep_for(1200ms);
            xdo({"mousemove", "--window", wid, cx, cy, "click", "1"});
        };
        clickAt("200", "40"); // the first line is read
        clickAt("80", "180"); // the festival
        clickAt("200", "40"); // its line is read
        std::this_thread::sleep_for(1200ms);
        x.requestClose(window);
        const qltest::ProcessResult r = process.get();
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_TRUE(fs::exists(file)) << "the recording was not renamed into place";
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    const std::string text = qltest::readFile(file);
    EXPECT_NE(text.find("\ne press 0 80 180\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfile SaveData/global0.xml 2\n| <?xml"), std::string::npos) << text;
    EXPECT_NE(text.find("\nw 3 14 "), std::string::npos) << "no wait at the festival's line:\n" << text;

    // The player plays on after the recording: a replay starts from the recorded data and leaves the
    // player's own as they are.
    qltest::writeFile(
        game / "SaveData/global0.xml",
        "<?xml version=\"1.0\"?>\n<GlobalVars><var var_name=\"*plays\" var_val=\"9\" /></GlobalVars>\n");
    const std::string saved = qltest::readFile(game / "SaveData/global0.xml");
    const qltest::ProcessResult first = replay(game, file, tmp / "shots1");
    ASSERT_FALSE(first.timedOut);
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_NE(first.out.find("the replay matched its recording"), std::string::npos);
    const qltest::ProcessResult second = replay(game, file, tmp / "shots2");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<fs::path> a = shotsIn(tmp / "shots1"), b = shotsIn(tmp / "shots2");
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(samePixels(a[i], b[i])) << a[i];
    EXPECT_EQ(qltest::readFile(game / "SaveData/global0.xml"), saved) << "a replay wrote the player's data";

    // Expected shots: a shift below the tolerance passes, a changed block fails with a diff image.
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(a[1].string()));
    for (unsigned y = 0; y < shot.getSize().y; ++y)
        for (unsigned x = 0; x < shot.getSize().x; ++x) {
            sf::Color c = shot.getPixel(x, y);
            c.r = static_cast<sf::Uint8>(c.r > 200 ? c.r - 20 : c.r + 20);
            shot.setPixel(x, y, c);
        }
    ASSERT_TRUE(shot.saveToFile(a[1].string()));
    const qltest::ProcessResult close = replay(game, file, tmp / "shots4", tmp / "shots1");
    EXPECT_EQ(close.exitCode, 0) << close.err;
    for (unsigned y = 100; y < 140; ++y)
        for (unsigned x = 200; x < 260; ++x)
            shot.setPixel(x, y, sf::Color::Magenta);
    ASSERT_TRUE(shot.saveToFile(a[1].string()));
    const qltest::ProcessResult changed = replay(game, file, tmp / "shots5", tmp / "shots1");
    EXPECT_EQ(changed.exitCode, 6);
    EXPECT_NE(
        changed.err.find("diverged at wait 2: recorded start.txt:9, now start.txt:9 (the frame differs from"),
        std::string::npos)
        << changed.err;
    EXPECT_TRUE(fs::exists(tmp / "shots5/wait-0002.diff.png"));

    // One more line before the festival's: its wait moves down a line.
    std::string script = kChoiceGame;
    script.replace(script.find("\"The festival."), 0, "var extra = 1\n");
    qltest::writeFile(game / "Scripts/start.txt", script);
    const qltest::ProcessResult edited = replay(game, file, tmp / "shots3");
    EXPECT_EQ(edited.exitCode, 6) << edited.out;
    EXPECT_NE(edited.err.find("diverged at wait 3: recorded start.txt:14, now start.txt:15"),
              std::string::npos)
        << edited.err;
    EXPECT_NE(edited.err.find("the game's scripts or settings changed since the recording"),
              std::string::npos)
        << edited.err;
}

// Records a play of the game in dir (window titled "Replay"): one left click at (x, y) every 1.5 s, then the
// window is closed.
void recordClicks(const fs::path& game, const fs::path& file, const fs::path& shots, int clicks, int x,
                  int y) {
    qltest::PrivateDisplay display;
    qltest::X11Probe probe;
    ASSERT_TRUE(probe.ok()) << "needs a display (run under xvfb-run)";
    const std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--record", file.string(),
                                           "--shots", shots.string()};
    auto process = std::async(std::launch::async, [=] {
        return qltest::runProcess(argv, game, {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"}, 90000);
    });
    const Window window = probe.waitForWindow("Replay -Quillane 1.0.3");
    ASSERT_NE(window, 0u);
    for (int i = 0; i < clicks; ++i) {
        std::this_thread::sleep_for(1500ms);
        const qltest::ProcessResult r =
            qltest::runProcess({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                                std::to_string(x), std::to_string(y), "click", "1"},
                               game, {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::this_thread::sleep_for(1500ms);
    probe.requestClose(window);
    const qltest::ProcessResult r = process.get();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Every line comes from a called helper, each with letters no earlier line used. A replay at full speed
// draws most frames unseen: the letters first needed in those frames must still show in the frames it reads.
// Each checkpoint's frame is the page as the player saw it, text and all, so an edited line is caught.
TEST(Replay, HelperLinesReplayAtFullSpeedAndAnEditedLineIsCaught) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    const std::string story = "textbox box 10 10 0 300 220 DejaVuSans.ttf 18\n"
                              "useTextbox box\n"
                              "textWordWrap box true\n"
                              "textAutoWait on\n"
                              "script lib.txt say Mina 'Welcome, this line is rather plain.'\n"
                              "script lib.txt say Ren 'Jovial zebras quickly vexed the boxing wizard.'\n"
                              "script lib.txt say Mina 'THE FIVE WIZARDS JUMP: 0123456789 ?!'\n"
                              "script lib.txt say Ren 'Sphinx of black quartz, judge my vow.'\n"
                              "script lib.txt say Mina 'Pack my box with five dozen liquor jugs.'\n"
                              "wait\n";
    makeGame(game, story);
    qltest::writeFile(game / "Scripts/lib.txt", "bookmark say _speaker _speech\n"
                                                "\"{{_speaker}}: {{_speech}}\n"
                                                "~script_fin\n");
    const fs::path file = tmp / "play.rec";
    recordClicks(game, file, tmp / "recorded", 5, 160, 120);
    const std::string text = qltest::readFile(file);
    ASSERT_EQ(text.rfind("quillane-recording 3\n", 0), 0u) << text;
    size_t helperWaits = 0;
    for (size_t at = text.find(" lib.txt\n"); at != std::string::npos; at = text.find(" lib.txt\n", at + 1))
        ++helperWaits;
    EXPECT_EQ(helperWaits, 5u) << "one checkpoint for each of the helper's lines\n" << text;

    const qltest::ProcessResult same = replay(game, file, tmp / "shots1", tmp / "recorded");
    EXPECT_EQ(same.exitCode, 0) << same.err << same.out;
    EXPECT_GE(shotsIn(tmp / "shots1").size(), 5u);

    std::string edited = story;
    edited.replace(edited.find("black quartz"), 12, "white marble");
    qltest::writeFile(game / "Scripts/start.txt", edited);
    const qltest::ProcessResult changed = replay(game, file, tmp / "shots2");
    EXPECT_EQ(changed.exitCode, 6) << changed.out;
    EXPECT_NE(changed.err.find("diverged at wait 4: recorded lib.txt:2, now lib.txt:2 (the frame differs"),
              std::string::npos)
        << changed.err;
}

// The starter game played as a player does: the settings' text-speed slider dragged, the story started, a
// save in the first slot, the backlog opened and closed with the wheel, the save loaded back through its
// confirmation, the second choice taken, two pages rolled back with the wheel. Two replays at full speed
// match the recording at every wait.
TEST(Replay, MenusSlidersSavesLoadsAndTheBacklogReplay) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "starter";
    const std::vector<std::string> env = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    const qltest::ProcessResult made = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--new", game.string(), "--title", "Replayed"}, tmp.path(), env,
        60000);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path file = tmp / "starter.qlrec";
    {
        qltest::PrivateDisplay display;
        qltest::X11Probe x;
        ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--record", file.string(),
                                               "--shots", (tmp / "recorded").string()};
        auto process =
            std::async(std::launch::async, [=] { return qltest::runProcess(argv, game, env, 120000); });
        const Window window = x.waitForWindow("Replayed -Quillane 1.0.3");
        ASSERT_NE(window, 0u);
        const std::string wid = std::to_string(window);
        const auto xdo = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"/usr/bin/xdotool"});
            const qltest::ProcessResult r = qltest::runProcess(args, tmp.path(), {}, 10000);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        };
        const auto click = [&](int px, int py, int button = 1) {
            std::this_thread::sleep_for(900ms);
            xdo({"mousemove", "--window", wid, std::to_string(px), std::to_string(py), "click",
                 std::to_string(button)});
        };
        click(130, 510); // Settings
        std::this_thread::sleep_for(900ms);
        xdo({"mousemove", "--window", wid, "470", "135", "mousedown", "1", "mousemove", "--window", wid,
             "640", "135", "mouseup", "1"}); // the text-speed knob dragged
        click(130, 650);                     // Back to the title
        click(130, 350);                     // Start
        for (int i = 0; i < 6; ++i)
            click(200, 440); // the lines up to the choice, each completed and read on
        click(400, 676);     // Save in the quick menu
        click(150, 160);     // the first slot
        click(900, 660);     // back to the story
        click(640, 676);     // Log: the backlog opens
        for (int i = 0; i < 4; ++i)
            click(640, 300, 5); // the wheel down, past the backlog's end: it closes
        click(520, 676);        // Load in the quick menu
        click(150, 160);        // the first slot, then Yes in the confirmation
        click(470, 415);
        click(520, 290); // the second choice
        click(200, 440);
        click(640, 300, 4); // the wheel up twice: two pages back (rollback), to the choice
        click(640, 300, 4);
        click(200, 440);
        std::this_thread::sleep_for(1200ms);
        x.requestClose(window);
        click(470, 415); // Yes: the game asks before it ends
        const qltest::ProcessResult r = process.get();
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string text = qltest::readFile(file);
    for (const char* script : {" system/settings.txt\n", " system/menu.txt\n", " story.txt\n"})
        EXPECT_NE(text.find(script), std::string::npos) << "no wait in" << script << text;
    EXPECT_NE(text.find("\ne scroll 0 -1 640 300\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ne scroll 0 1 640 300\n"), std::string::npos) << text;
    const std::string played = qltest::readFile(game / "debug.txt");
    EXPECT_NE(played.find("ROLLBACK COMPLETE"), std::string::npos) << "the wheel up rolled nothing back";
    const std::string slot = qltest::readFile(game / "SaveData/saveslot0.xml");
    ASSERT_FALSE(slot.empty()) << "the recorded play saved nothing";
    const qltest::ProcessResult first = replay(game, file, tmp / "shots1");
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    // The second is held against the recorded play's own frames, within the tolerance.
    const qltest::ProcessResult second = replay(game, file, tmp / "shots2", tmp / "recorded");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<fs::path> a = shotsIn(tmp / "shots1"), b = shotsIn(tmp / "shots2");
    ASSERT_GE(a.size(), 8u);
    EXPECT_EQ(shotsIn(tmp / "recorded").size(), a.size());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(samePixels(a[i], b[i])) << a[i];
    // The player's slot, written by the recorded play, is what it was: the replays saved elsewhere.
    EXPECT_EQ(qltest::readFile(game / "SaveData/saveslot0.xml"), slot);
}

} // namespace
