// System commands in-process: the desktop opener's argument vector (a recording fake xdg-open first on
// PATH), the clear colour and placeholder pictures.
#include "../entities/EntityTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "commands/CmdHandlers.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;

namespace {

// A fake opener that writes each argument it got on a line of its own into a file of the test.
class FakeOpener {
public:
    // The fake is a shell script that writes $0 and then each argument, one per line, into
    // args.tmp. It then renames that file to args, so arguments() only ever finds a complete file
    // and never one still being written.
    FakeOpener() {
        qltest::writeFile(m_bin / "bin/xdg-open",
                          "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                              (m_bin / "args.tmp").string() + "\"\nmv \"" + (m_bin / "args.tmp").string() +
                              "\" \"" + (m_bin / "args").string() + "\"\n");
        // Without the execute bit the PATH lookup would pass over the script.
        qltest::fs::permissions(m_bin / "bin/xdg-open", qltest::fs::perms::owner_all);
        // The old PATH is kept for the destructor to restore. The fake's folder is put first, so
        // its xdg-open is found before any installed one.
        m_path = std::getenv("PATH");
        setenv("PATH", ((m_bin / "bin").string() + ":" + m_path).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", m_path.c_str(), 1); }
    // The argument lines of the last run (the program first); empty when it did not run within waitMs.
    std::string arguments(int waitMs = 5000) {
        // Polls every 10 ms: waitMs 5000 gives 500 tries and waitMs 300 gives 30. The opener runs
        // as its own process, so its output can appear after ExecuteOpen has returned.
        for (int i = 0; i < waitMs / 10; ++i) {
            if (qltest::fs::exists(m_bin / "args")) {
                const std::string got = qltest::readFile(m_bin / "args");
                // Deleting the file lets the next call tell a new run from the last one. Without
                // this, a refused target would seem to have run.
                qltest::fs::remove(m_bin / "args");
                return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

private:
    qltest::TempDir m_bin;
    std::string m_path;
};

TEST(Open, RunsTheOpenerWithOneArgumentPerTarget) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    FakeOpener opener;
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"www.example.org/a?b=1;c", "http://www.example.org/a?b=1;c"},
        {L"docs/read me;rm -rf x.txt", "docs/read me;rm -rf x.txt"},
        {L"-help.pdf", "./-help.pdf"},
    };
    for (const auto& [target, argument] : cases) {
        CmdHandlers::ExecuteOpen(qle::currentGame(), {L"open", target});
        const std::string got = opener.arguments();
        ASSERT_FALSE(got.empty()) << "the opener did not run for " << argument;
        // The first line is the program ($0). Everything after the first newline must be exactly
        // the expected argument and its newline, so any split into two arguments fails here.
        EXPECT_EQ(got.substr(got.find('\n') + 1), std::string(argument) + "\n");
        EXPECT_NE(got.substr(0, got.find('\n')).find("xdg-open"), std::string::npos);
    }
    // Absolute paths, paths that climb out with .. and file URLs must not start the opener. The
    // 300 ms wait keeps these cases short.
    for (const wchar_t* refused : {L"/etc/passwd", L"../outside.txt", L"a/../../b", L"file:///etc/passwd"}) {
        CmdHandlers::ExecuteOpen(qle::currentGame(), {L"open", refused});
        EXPECT_EQ(opener.arguments(300), "") << NHelper::ws2s(refused);
    }
}

TEST(ClearRGB, TakesTheLowByteOfEachNumber) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    // Each number keeps its low byte: 300 − 256 = 44 for red, while 0 and 7 fit as they are. Alpha
    // is 255.
    CmdHandlers::ExecuteClearRGB(qle::currentGame(), {L"clearRGB", L"300", L"0", L"7"});
    EXPECT_EQ(engine.state().clearColour.current(), sf::Color(44, 0, 7, 255));
    // One #rrggbb token works too, with hex digits in either case: 0a, 0B and 0c give 10, 11 and
    // 12.
    CmdHandlers::ExecuteClearRGB(qle::currentGame(), {L"clearRGB", L"#0a0B0c"});
    EXPECT_EQ(engine.state().clearColour.current(), sf::Color(10, 11, 12, 255));
}

TEST(CreateDummyCG, WritesAPictureInsideImagesOnly) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    CmdHandlers::ExecuteCreateDummyCG(qle::currentGame(),
                                      {L"createDummyCG", L"card", L"absent.ttf", L"64", L"48", L"Title"});
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile((engine.dir() / "Images/card.png").string()));
    EXPECT_EQ(image.getSize(), sf::Vector2u(64, 48));
    // Pixel (1,1) lies in the corner, away from the title, so it must show the fill colour.
    EXPECT_EQ(image.getPixel(1, 1), sf::Color(150, 50, 250, 255));
    // Each name climbs out, enters a subfolder or is absolute. The checks below look where each
    // would have landed and expect nothing there.
    for (const wchar_t* name : {L"../escape", L"sub/dir", L"/tmp/abs"})
        CmdHandlers::ExecuteCreateDummyCG(qle::currentGame(),
                                          {L"createDummyCG", name, L"absent.ttf", L"8", L"8", L"T"});
    EXPECT_FALSE(qltest::fs::exists(engine.dir() / "escape.png"));
    EXPECT_FALSE(qltest::fs::exists(engine.dir() / "Images/sub/dir.png"));
    EXPECT_FALSE(qltest::fs::exists("/tmp/abs.png"));
    // Only card.png may be in Images, so neither a refused name nor a temporary file is left
    // there.
    for (const auto& entry : qltest::fs::directory_iterator(engine.dir() / "Images"))
        EXPECT_EQ(entry.path().filename(), "card.png") << "no temporary file is left behind";
}

} // namespace
