// The lifecycle exports as a host calls them: in any order, before and after the novel state exists, in
// application and in editor usage (the engine's window inside an X11 window of the test).
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "host/Games.h"
#include "TestSupport.h"
#include "X11Probe.h"
#include "platform/MessageBox.h"
#include "quillane/Engine.h"
#include "services/Game.h"

namespace {

// A minimal game: a 200 by 100 window and a start.txt holding a single empty line.
void writeGame(const qltest::fs::path& dir) {
    qltest::writeFile(
        dir / "Config/Config.xml",
        "<Tessary><Settings NovelTitle=\"E\" InitialScript=\"start.txt\" Width=\"200\" Height=\"100\" "
        "ApplicationSize=\"Window\"/><GameSettings/></Tessary>");
    qltest::writeFile(dir / "Scripts/start.txt", "\n");
}

// Message boxes go to stderr for every test. The destructor tears the engine down, so no test
// leaves a window or a novel state for the next one.
class Exports : public ::testing::Test {
protected:
    Exports() { setenv("QUILLANE_MSGBOX", "stderr", 1); }
    ~Exports() override { DestroyRenderWindow(); }
    qltest::TempDir m_game;
    // The comma operator writes the game files before the working directory changes to the game
    // folder. m_game is declared first, so its folder exists when m_cwd is built.
    qltest::ScopedCwd m_cwd{(writeGame(m_game.path()), m_game.path())};
};

TEST_F(Exports, AreSafeAndNeutralBeforeTheNovelStateExists) {
    EXPECT_FALSE(isEngineFunctional());
    EXPECT_FALSE(getGameOver()) << "no usage chosen yet: an editor may still be setting up";
    UpdateRenderWindow();
    // Application usage with parent 0 and no window created is refused, so the engine stays
    // non-functional.
    InitNovelSettings(nullptr, 0, L"E", L"start.txt", L"", L"application", 1); // no window: refused
    setGameOver();
    DestroyRenderWindow();
    EXPECT_FALSE(isEngineFunctional());
    // With no buffer, no characters are copied and 0 is returned.
    EXPECT_EQ(fillDLLVersion(nullptr), 0);
}

TEST_F(Exports, VersionIsReportedAndCopiedWithItsTerminator) {
    EXPECT_STREQ(getDLLVersion(), L"1.0.3");
    std::vector<wchar_t> buffer(16, L'#');
    // "1.0.3" has five characters. The count excludes the terminator, which lands at index 5 and
    // leaves index 6 untouched.
    EXPECT_EQ(fillDLLVersion(buffer.data()), 5);
    EXPECT_STREQ(buffer.data(), L"1.0.3");
    EXPECT_EQ(buffer[6], L'#') << "nothing written past the terminator";
}

TEST_F(Exports, ApplicationUsageRunsUntilTheWindowIsGone) {
    // In application usage this returns 0 rather than a native window handle.
    EXPECT_EQ(CreateRenderWindow(nullptr, 0, 200, 100, L"E", L"start.txt", L"", L"application", 1), 0u);
    ASSERT_TRUE(isEngineFunctional());
    const qle::NovelState& state = *qle::currentGame().SysVars();
    EXPECT_TRUE(state.gameMode);
    EXPECT_TRUE(qle::currentGame().isApplication);
    EXPECT_TRUE(state.loggingEnabled);
    EXPECT_EQ(state.windowTitle, L"E -Quillane 1.0.3");
    EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(200, 100));
    EXPECT_FALSE(getGameOver());
    // In application usage getGameOver follows only whether the window is open. setGameOver and an
    // update leave it false.
    setGameOver();
    UpdateRenderWindow();
    EXPECT_FALSE(getGameOver()) << "setGameOver has no effect";

    qle::currentGame().pRenderWindow->close();
    EXPECT_TRUE(getGameOver()) << "a launcher must leave its loop once the window is gone";
    DestroyRenderWindow();
    EXPECT_FALSE(isEngineFunctional());
    // After destruction there is no novel state at all, and getGameOver stays true.
    EXPECT_TRUE(getGameOver()) << "no novel state in application usage";
}

// A host that destroys the engine and creates it again (an editor reopening a project) keeps one debug.txt:
// the second start appends to it, and what is logged between the two sessions is dropped.
TEST_F(Exports, SecondStartInOneProcessRunsAndAppendsToTheLog) {
    qltest::writeFile(m_game.path() / "Scripts/one.txt", "\n");
    qltest::writeFile(m_game.path() / "Scripts/two.txt", "\n");
    // Each session is started with its own initial script text, which loads a different script.
    // The log then shows which session wrote what.
    for (const wchar_t* script : {L"script one.txt\n", L"script two.txt\n"}) {
        CreateRenderWindow(nullptr, 0, 200, 100, L"E", L"start.txt", script, L"application", 1);
        ASSERT_TRUE(isEngineFunctional());
        // The second start holds one novel state, not one left from the first session plus its
        // own.
        EXPECT_EQ(qle::currentGame().NovelStates().size(), 1u);
        DestroyRenderWindow();
        ::OutputDebugStringN(L"between sessions\n");
    }
    const std::string log = qltest::readFile(m_game.path() / "debug.txt");
    const size_t first = log.find("LOADING NEW SCRIPT:one.txt");
    const size_t second = log.find("LOADING NEW SCRIPT:two.txt");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    // A new "LOG START TIME" section must lie between the two script loads.
    const size_t restart = log.find("LOG START TIME", first);
    EXPECT_TRUE(restart != std::string::npos && restart < second)
        << "the second session starts a new section";
    // Text logged while no engine exists never reaches debug.txt.
    EXPECT_EQ(log.find("between sessions"), std::string::npos);
    EXPECT_NE(log.find("[DLL::InitNovelSettings] COMPLETE", second), std::string::npos) << log;
}

TEST_F(Exports, EditorUsageEmbedsTheWindowAndWaitsForInit) {
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());
    // The parent is mapped and synced, so it exists on the server before the engine embeds a
    // window in it.
    const Window parent =
        XCreateSimpleWindow(x.display(), DefaultRootWindow(x.display()), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(x.display(), parent);
    XSync(x.display(), False);

    // Any usage word other than "application", including a capitalised one, is the editor's.
    const QlNativeWindow child =
        CreateRenderWindow(nullptr, parent, 320, 200, L"Ed", L"start.txt", L"", L"Application", 1);
    ASSERT_NE(child, 0u);
    Window root = 0, childParent = 0, *children = nullptr;
    unsigned count = 0;
    // Reads the child's parent from the server to prove the engine's window is embedded in the
    // test's window.
    XQueryTree(x.display(), static_cast<Window>(child), &root, &childParent, &children, &count);
    if (children) XFree(children);
    EXPECT_EQ(childParent, parent);
    EXPECT_EQ(x.attributes(static_cast<Window>(child)).width, 320);
    // Creating the window alone does not initialise the engine in editor usage; InitNovelSettings
    // does.
    EXPECT_FALSE(isEngineFunctional()) << "the editor initialises when it is ready";
    EXPECT_FALSE(getGameOver());

    InitNovelSettings(nullptr, parent, L"Ed", L"start.txt", L"line one\n", L"editor", 1);
    ASSERT_TRUE(isEngineFunctional());
    EXPECT_FALSE(qle::currentGame().SysVars()->gameMode) << "the editor starts in edit mode";
    UpdateRenderWindow();
    EXPECT_FALSE(getGameOver());
    DestroyRenderWindow();
    XDestroyWindow(x.display(), parent);
}

// The editor sets the game's resolution: the embedded window and its view follow; sizes out of range and
// calls in application usage leave the window as it was.
TEST_F(Exports, EditorResolutionResizesTheWindowAndRefusesBadSizes) {
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok());
    const Window parent =
        XCreateSimpleWindow(x.display(), DefaultRootWindow(x.display()), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(x.display(), parent);
    XSync(x.display(), False);
    const QlNativeWindow child =
        CreateRenderWindow(nullptr, parent, 320, 200, L"Ed", L"start.txt", L"", L"editor", 1);
    ASSERT_NE(child, 0u);
    InitNovelSettings(nullptr, parent, L"Ed", L"start.txt", L"\n", L"editor", 1);

    // A valid size resizes both the window and its view to 400 by 250.
    setEngineResolution(400, 250);
    EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(400, 250));
    EXPECT_EQ(qle::currentGame().pRenderWindow->getView().getSize(), sf::Vector2f(400.f, 250.f));
    // The resize travels over the engine's own X connection: let the server act on it before looking.
    ASSERT_TRUE(qltest::X11Probe::syncWithWindow(*qle::currentGame().pRenderWindow));
    EXPECT_EQ(x.attributes(static_cast<Window>(child)).width, 400);
    EXPECT_EQ(x.attributes(static_cast<Window>(child)).height, 250);
    // Zero width, negative height and width 16385 are each refused. The window keeps 400 by 250,
    // and the log names each refused size.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 250}, {400, -1}, {16385, 250}}) {
        setEngineResolution(w, h);
        EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(400, 250)) << w << "x" << h;
    }
    DestroyRenderWindow();
    XDestroyWindow(x.display(), parent);
    // Read after DestroyRenderWindow, so the log holds everything the session wrote.
    const std::string log = qltest::readFile(m_game.path() / "debug.txt");
    for (const char* bad : {"size 0x250 invalid", "size 400x-1 invalid", "size 16385x250 invalid"})
        EXPECT_NE(log.find(bad), std::string::npos) << bad;

    CreateRenderWindow(nullptr, 0, 200, 100, L"E", L"start.txt", L"", L"application", 1);
    ASSERT_TRUE(qle::currentGame().pRenderWindow);
    // In application usage the call is ignored; the window keeps the size it was created with.
    setEngineResolution(400, 250);
    EXPECT_EQ(qle::currentGame().pRenderWindow->getSize(), sf::Vector2u(200, 100))
        << "a game's size is its own";
}

TEST_F(Exports, EditorUsageWithAMissingParentWindowFails) {
    std::vector<std::pair<std::wstring, std::wstring>> boxes;
    // Captures each message box as a title and text pair instead of showing it.
    qle::platform::setMessageBoxSink(
        [&](const std::wstring& t, const std::wstring& c) { boxes.emplace_back(t, c); });
    // The parent id is not a window the test created, so creating the child fails and 0 is
    // returned.
    EXPECT_EQ(CreateRenderWindow(nullptr, 0x7ffffff0, 320, 200, L"Ed", L"start.txt", L"", L"editor", 1), 0u);
    // The sink is cleared before any assertion can end the test, so it never refers to the local
    // vector after the test returns.
    qle::platform::setMessageBoxSink({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, L"\nERROR creating render window!");
    EXPECT_EQ(boxes[0].second, L"\nERROR");
    // The failed creation keeps no render window.
    EXPECT_FALSE(qle::currentGame().pRenderWindow);
}

} // namespace
