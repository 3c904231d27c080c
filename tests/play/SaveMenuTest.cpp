// Save and load buttons as a player uses them: qlplay runs a small game on the test's own display, xdotool
// clicks its save button, the game is closed and started again, and its load button brings the saved scene
// back (window pixels against the slot's screenshot; variables, text, music and a looping tween through a
// second save). Overwriting, loading and deleting ask through the game's message-box script: "no" leaves
// the slot files as they were, "yes" acts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "../host/X11Probe.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A blue scene; after the first click a red figure, a green one moving back and forth, music, a variable
// and a second text line. The save, load and delete buttons' names start with ^: they stay out of the
// screenshot but are saved and come back with a loaded slot.
const char* const kScript = "var vn_slotsPerPage = 3\n"
                            "var vn_slotPageMax = 1\n"
                            "bg scene.png\n"
                            "sysButton ^save1 save.png 560 10 30 saveslot 1\n"
                            "sysButton ^save2 save.png 560 60 30 saveslot 2\n"
                            "sysButton ^load1 load.png 560 110 30 loadslot 1\n"
                            "sysButton ^delete1 delete.png 560 160 30 savedelete 1\n"
                            "textbox box 20 250 6 500 100 DejaVuSans.ttf 24\n"
                            "useTextbox box\n"
                            "textAutoWait on\n"
                            "\"page one\n"
                            "~var score = 7\n"
                            "cg hero red.png 40 30 2\n"
                            "cg mover green.png 300 150 2\n"
                            "loop 2 move mover 420 150 600\n"
                            "bgm theme.ogg repeat\n"
                            "\"page two\n"
                            "~wait\n";

// The message box: yes (white) and no (grey) buttons that write the answer.
const char* const kMsgbox = "button ~yes yes.png 200 60 50 msgvar yes\n"
                            "button ~no no.png 350 60 50 msgvar no\n"
                            "wait msgboxSelect\n"
                            "fadeout ~yes, ~no 1\n";

constexpr unsigned long kBlue = 0x0000C8, kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF,
                        kMagenta = 0xFF00FF;

struct Point {
    int x, y;
};
const Point kSave1{590, 30}, kSave2{590, 80}, kLoad1{590, 130}, kDelete1{590, 180}, kYes{250, 80},
    kNo{400, 80}, kHero{90, 60}, kEmpty{300, 100};

void writePicture(const fs::path& file, sf::Color colour, unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h, colour);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

ino_t inode(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SaveMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_x.ok()) << "needs Xvfb";
        const fs::path demo = fs::path(QUILLANE_SOURCE_DIR) / "examples/demo";
        qltest::writeFile(m_dir / "Config/Config.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings "
                          "NovelTitle=\"SaveMenu\" InitialScript=\"start.txt\" Width=\"640\" Height=\"360\" "
                          "ApplicationSize=\"Window\" CommandFile=\"commands.xml\" MsgboxScript=\"box.txt\" "
                          "/>\n\t<GameSettings sysTextSpeed=\"0\" />\n</Tessary>\n");
        fs::copy_file(demo / "Config/commands.xml", m_dir / "Config/commands.xml");
        qltest::writeFile(m_dir / "Scripts/start.txt", kScript);
        qltest::writeFile(m_dir / "Scripts/box.txt", kMsgbox);
        writePicture(m_dir / "Images/scene.png", sf::Color(0, 0, 200), 640, 360);
        writePicture(m_dir / "Images/red.png", sf::Color(255, 0, 0), 100, 60);
        writePicture(m_dir / "Images/green.png", sf::Color(0, 255, 0), 40, 40);
        writePicture(m_dir / "Images/save.png", sf::Color(255, 255, 0), 60, 40);
        writePicture(m_dir / "Images/load.png", sf::Color(0, 255, 255), 60, 40);
        writePicture(m_dir / "Images/delete.png", sf::Color(255, 0, 255), 60, 40);
        writePicture(m_dir / "Images/yes.png", sf::Color(255, 255, 255), 100, 40);
        writePicture(m_dir / "Images/no.png", sf::Color(40, 40, 40), 100, 40);
        fs::create_directories(m_dir / "BGM");
        fs::copy_file(demo / "BGM/theme.ogg", m_dir / "BGM/theme.ogg");
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file(kFont, m_dir / "Fonts/DejaVuSans.ttf");
    }

    void start() {
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string()};
        const fs::path cwd = m_dir.path();
        const std::vector<std::string> env = {"QUILLANE_MSGBOX=stderr"};
        m_process = std::async(std::launch::async, [=] { return qltest::runProcess(argv, cwd, env, 90000); });
        m_window = m_x.waitForWindow("SaveMenu -Quillane 1.0.3");
        ASSERT_NE(m_window, 0u) << "qlplay showed no window";
        // The delete button: save and load buttons of used slots show the slot's screenshot instead.
        ASSERT_TRUE(waitForPixel(kDelete1, kMagenta)) << "the buttons are not shown\n" << log();
    }

    // The close button asks through the message box; yes ends the game.
    void quit() {
        m_x.requestClose(m_window);
        ASSERT_TRUE(waitForPixel(kYes, kWhite)) << "no end-game box\n" << log();
        click(kYes);
        const qltest::ProcessResult r = m_process.get();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        m_window = 0;
    }

    void TearDown() override {
        if (!m_process.valid()) return;
        if (m_window) {
            m_x.requestClose(m_window);
            if (waitForPixel(kYes, kWhite)) click(kYes);
        }
        EXPECT_FALSE(m_process.get().timedOut);
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        const qltest::ProcessResult r = qltest::runProcess(args, m_dir.path(), {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void click(Point p) {
        xdotool(
            {"mousemove", "--window", std::to_string(m_window), std::to_string(p.x), std::to_string(p.y)});
        std::this_thread::sleep_for(100ms);
        xdotool({"click", "1"});
    }
    // Clicks a slot button and answers the box it opens.
    void clickAndAnswer(Point button, bool yes) {
        click(button);
        ASSERT_TRUE(waitForPixel(kYes, kWhite)) << "no confirmation box\n" << log();
        click(yes ? kYes : kNo);
        ASSERT_TRUE(waitFor([&] { return pixel(kYes) != kWhite; })) << "the box stayed";
    }

    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
        const auto end = Clock::now() + timeout;
        do {
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < end);
        return false;
    }
    unsigned long pixel(Point p) { return m_x.pixel(m_window, p.x, p.y) & 0xFFFFFFu; }
    bool waitForPixel(Point p, unsigned long rgb) {
        return waitFor([&] { return pixel(p) == rgb; });
    }
    std::string log() { return qltest::readFile(m_dir / "debug.txt"); }
    fs::path slot(int n, const char* ext) { return m_dir / ("SaveData/saveslot" + std::to_string(n) + ext); }
    bool slotFiles(int n) { return fs::exists(slot(n, ".png")) && fs::exists(slot(n, ".xml")); }

    qltest::TempDir m_dir;
    qltest::PrivateDisplay m_display;
    qltest::X11Probe m_x;
    std::future<qltest::ProcessResult> m_process;
    Window m_window = 0;
};

unsigned long rgbOf(const sf::Image& image, Point p) {
    const sf::Color c = image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

// The document without what must differ between two saves of the same scene: the date, the position of the
// figure the looping tween is moving at that moment, and the answer to the load question (asked after the
// first save).
std::string comparable(const std::string& xml) {
    std::string out = std::regex_replace(xml, std::regex("saveDate=\"[^\"]*\""), "");
    out = std::regex_replace(out, std::regex("\t<var var_name=\"Msg_loadConfirm\"[^>]*/>\n"), "");
    return std::regex_replace(out, std::regex("(name=\"mover\"[^>]*) xPos=\"[^\"]*\" yPos=\"[^\"]*\""), "$1");
}

TEST_F(SaveMenu, SavedSceneComesBackInANewProcessAndConfirmationsGuardTheFiles) {
    // First run: read to the second line, save into the empty slot 1 (no question).
    ASSERT_NO_FATAL_FAILURE(start());
    click(kEmpty);
    ASSERT_TRUE(waitForPixel(kHero, kRed)) << log();
    click(kSave1);
    ASSERT_TRUE(waitFor([&] { return slotFiles(1); })) << log();

    // Saving over a used slot and deleting it ask first: "no" keeps the very files, "yes" replaces them.
    const ino_t png = inode(slot(1, ".png")), xml = inode(slot(1, ".xml"));
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kSave1, false));
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kDelete1, false));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inode(slot(1, ".png")), png) << "\"no\" rewrote the screenshot";
    EXPECT_EQ(inode(slot(1, ".xml")), xml) << "\"no\" rewrote or deleted the document";
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kSave1, true));
    EXPECT_TRUE(waitFor([&] { return inode(slot(1, ".png")) != png && inode(slot(1, ".xml")) != xml; }))
        << "\"yes\" did not save again\n"
        << log();
    ASSERT_TRUE(slotFiles(1));
    const std::string saved = qltest::readFile(slot(1, ".xml"));
    ASSERT_NO_FATAL_FAILURE(quit());

    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(slot(1, ".png").string()));
    ASSERT_EQ(shot.getSize(), sf::Vector2u(640, 360));
    EXPECT_EQ(rgbOf(shot, kHero), kRed);
    EXPECT_EQ(rgbOf(shot, kSave1), kBlue) << "a ^ button is drawn in the screenshot";
    // A pixel of the saved text line, to find on the window again.
    Point text{-1, -1};
    for (int y = 250; y < 300 && text.x < 0; ++y)
        for (int x = 20; x < 200 && text.x < 0; ++x)
            if (rgbOf(shot, {x, y}) != kBlue) text = {x, y};
    ASSERT_GE(text.x, 0) << "the screenshot shows no text";

    // Second run: the game starts over; "no" to the load question changes nothing, "yes" loads.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForPixel(kHero, kBlue));
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kLoad1, false));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pixel(kHero), kBlue) << "\"no\" loaded the slot";
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kLoad1, true));
    ASSERT_TRUE(waitForPixel(kHero, kRed)) << log();
    for (const Point p : {kHero, Point{10, 10}, Point{45, 35}, Point{250, 30}, Point{200, 220}, text})
        EXPECT_TRUE(waitForPixel(p, rgbOf(shot, p)))
            << "at " << p.x << "," << p.y << " the window shows " << std::hex << pixel(p)
            << ", the screenshot " << rgbOf(shot, p);
    // The loop is running again: the moving figure passes a point near its start and leaves it.
    const Point path{310, 170};
    EXPECT_TRUE(waitForPixel(path, kGreen));
    EXPECT_TRUE(waitFor([&] { return pixel(path) != kGreen; }));
    EXPECT_TRUE(waitForPixel(path, kGreen));

    // Saving the loaded game writes the same document; the variables, the text, the music and the loop are
    // in it.
    click(kSave2);
    ASSERT_TRUE(waitFor([&] { return slotFiles(2); })) << log();
    const std::string again = qltest::readFile(slot(2, ".xml"));
    EXPECT_EQ(comparable(again), comparable(saved));
    for (const char* part : {"var_name=\"score\" var_val=\"7\"", "saveCurText=\"page two\"",
                             "playFilename=\"theme.ogg\" repeat=\"true\"", "<tween cmd=\"loop 2 move mover"})
        EXPECT_NE(again.find(part), std::string::npos) << part << "\n" << again;

    // Deleting asks; "yes" removes both files of the slot and leaves the others.
    ASSERT_NO_FATAL_FAILURE(clickAndAnswer(kDelete1, true));
    EXPECT_TRUE(waitFor([&] { return !fs::exists(slot(1, ".png")) && !fs::exists(slot(1, ".xml")); }))
        << log();
    EXPECT_TRUE(slotFiles(2));
    ASSERT_NO_FATAL_FAILURE(quit());
}

} // namespace
