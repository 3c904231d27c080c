// The backlog: paragraphs and voices, paging and scrolling, the slider, closing without releasing other
// waits, edit mode, a box without a font, and that adding lines lays out only the new text.
#include "host/Games.h"
#include "TextboxTestSupport.h"

#include "script/NParser.h"
#include "entities/TextboxAccess.h"

using namespace qle;
using namespace enttest;
using namespace texttest;

namespace {

// A game-mode engine with the backlog on box "log" (width x height) and dialogue going to box "msg".
struct BacklogGame {
    // useTextbox sends dialogue to "msg", and backlogConfig attaches the backlog to "log" with
    // ball.png; the log box size sets how many lines a page holds.
    explicit BacklogGame(bool gameMode = true, int width = 300, int height = 300) : engine(gameMode) {
        engine.image("ball.png", 10, 10, sf::Color::White);
        engine.box(L"msg", 10, 200, 300, 30);
        engine.box(L"log", 10, 10, width, height);
        CmdHandlers::ExecuteBacklogConfig(qle::currentGame(),
                                          {L"backlogConfig", L"log", L"ball.png", L"300", L"10", L"100"});
        CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    }
    NBacklog& backlog() { return *engine.registry().pBacklog; }
    // A new paragraph is a line opening with a quote, and a continuation opens with -" with the
    // flag passed as false.
    void say(const std::wstring& text, bool newParagraph = true) {
        const std::wstring line = (newParagraph ? L"\"" : L"-\"") + text;
        CmdHandlers::ExecuteLine(qle::currentGame(), {}, line, newParagraph);
    }
    TextEngine engine;
};

// The backlog box's line spacing in whole pixels; a page is expected to hold the box height
// divided by it.
int spacingOf(NBacklog& b) {
    return static_cast<int>(b.attachedTextbox()->getCurrentTextState().lineSpacing());
}

} // namespace

// Paragraphs are separated by an empty line. A voice added before a paragraph is keyed by the
// index of the line that paragraph will start on, so "third" is 4. A non-empty backlogName puts a
// name line above the paragraph, and after clear the next voice is keyed 0.
TEST(TextboxBacklog, ParagraphsContinuationsNamesAndVoices) {
    REQUIRE_DISPLAY();
    BacklogGame game;
    NBacklog& b = game.backlog();
    game.say(L"first");
    game.say(L"second");
    b.addVoice(L"v3.ogg");
    b.addVoice(L"other.ogg"); // a paragraph keeps its first voice
    game.say(L"third");
    EXPECT_EQ(b.lines(), (std::vector<std::wstring>{L"first", L"", L"second", L"", L"third"}));
    EXPECT_EQ(b.voices, (std::map<int32_t, std::wstring>{{4, L"v3.ogg"}}));
    game.say(L"+more", false);
    EXPECT_EQ(b.lines().back(), L"third+more") << "a continuation joins the last line directly";
    game.engine.state().variables[L"backlogName"] = L"Aki";
    game.say(L"hello");
    game.say(L" again", false);
    EXPECT_EQ(b.text(), L"first\n\nsecond\n\nthird+more\n\nAki\nhello again");
    b.clear();
    EXPECT_EQ(b.text(), L"");
    b.addVoice(L"first.ogg");
    EXPECT_EQ(b.voices.begin()->first, 0) << "the voice of the very first paragraph";

    // Lines longer than the box are wrapped as they arrive.
    game.engine.state().variables[L"backlogName"] = L"";
    // With the name off, the cleared backlog starts without a separator, so more than two lines
    // means the 120 letters were split.
    const std::wstring longLine(120, L'w');
    game.say(longLine);
    EXPECT_GT(b.lines().size(), 2u);
    for (const std::wstring& line : b.lines())
        EXPECT_LE(line.size(), longLine.size());
}

TEST(TextboxBacklog, PagingScrollingAndTheSlider) {
    REQUIRE_DISPLAY();
    BacklogGame game;
    NBacklog& b = game.backlog();
    const int spacing = spacingOf(b);
    ASSERT_GT(spacing, 0);
    EXPECT_EQ(b.displayLines, 300 / spacing);
    const int d = b.displayLines;
    for (int i = 0; i < 30; ++i)
        game.say(L"line " + std::to_wstring(i));
    const int n = static_cast<int>(b.lines().size());
    ASSERT_EQ(n, 59);
    auto pageFirst = [&] { return b.page().substr(0, b.page().find(L'\n')); };
    auto pageLines = [&] { return 1 + std::count(b.page().begin(), b.page().end(), L'\n'); };

    EXPECT_FALSE(game.engine.state().backlogShown.current());
    EXPECT_EQ(b.getScrollRatio(), 0.f) << "hidden";
    // The first step up only opens the backlog at its end. Each later step moves one line, and
    // lastLine never goes below d, the first full page.
    b.scroll(L"up", true);
    EXPECT_TRUE(game.engine.state().backlogShown.current()) << "the first step up opens the backlog";
    EXPECT_EQ(b.lastLine, n);
    EXPECT_EQ(pageLines(), d);
    EXPECT_EQ(b.page().substr(b.page().rfind(L'\n') + 1), L"line 29") << "at its end";
    EXPECT_EQ(b.getScrollRatio(), 1.f);
    b.scroll(L"up", true);
    b.scroll(L"up", true);
    EXPECT_EQ(b.lastLine, n - 2);
    EXPECT_EQ(b.page().substr(b.page().rfind(L'\n') + 1), L"line 28");
    for (int i = 0; i < 100; ++i)
        b.scroll(L"up", true);
    EXPECT_EQ(b.lastLine, d) << "stops at the first page";
    EXPECT_EQ(pageFirst(), L"line 0");
    EXPECT_EQ(b.getScrollRatio(), 0.f);

    // The slider: a jump to 98 % goes to the end; moving by less than 3 % from the last jump does nothing.
    b.scrollToRatio(0.5f, L"down");
    // A jump puts lastLine at int((n - d) * ratio) + d, so ratio 0 keeps the first page and 1 the
    // end.
    const int middle = b.lastLine;
    EXPECT_EQ(middle, static_cast<int>((n - d) * 0.5f) + d);
    // 0.51 is within 3 % of the last jump at 0.5, so the page stays.
    b.scrollToRatio(0.51f, L"down");
    EXPECT_EQ(b.lastLine, middle);
    b.scrollToRatio(0.3f, L"up");
    EXPECT_EQ(b.lastLine, static_cast<int>((n - d) * 0.3f) + d);
    b.scrollToRatio(0.98f, L"down");
    EXPECT_EQ(b.lastLine, n);
    EXPECT_TRUE(game.engine.state().backlogShown.current()) << "the slider never closes the backlog";

    // The page is drawn in place of the backlog box while shown.
    game.engine.frame();
    // The lit pixels in the top half come from the page drawn while the backlog is shown; once it
    // is closed, that area is dark.
    EXPECT_GT(litArea(game.engine.scene(), {0, 0, 300, 150}).width, 30);
    b.scroll(L"down", true);
    EXPECT_FALSE(game.engine.state().backlogShown.current()) << "past the end closes it";
    game.engine.frame();
    EXPECT_EQ(litArea(game.engine.scene(), {0, 0, 300, 150}).width, 0);
}

// Only a step made by input, with the second argument true, closes the backlog. Closing sets a
// parser in PARSE_CONT or SYNC_EXEC to PARSE_CONT and leaves every waiting state as it was.
TEST(TextboxBacklog, ClosingResumesOnlyAReadingScript) {
    REQUIRE_DISPLAY();
    struct Case {
        uint8_t state;
        uint8_t after;
    };
    const Case cases[] = {
        {PARSE_CONT, PARSE_CONT},
        {SYNC_EXEC, PARSE_CONT},
        {PARSE_FIN, PARSE_FIN}, // waiting for a click: the click is the reader's
        {WAIT_BUTTON_SELECT, WAIT_BUTTON_SELECT},
        {WAIT_MSGBOX_SELECT, WAIT_MSGBOX_SELECT},
        {WAIT_MOVIE_FIN, WAIT_MOVIE_FIN},
        {WAIT_MOVIE_FIN_USER_CAN_END, WAIT_MOVIE_FIN_USER_CAN_END},
        {WAIT_TEXT_INPUT, WAIT_TEXT_INPUT},
    };
    for (const Case& c : cases) {
        BacklogGame game;
        game.say(L"only line");
        game.backlog().scroll(L"up", true);
        qle::currentGame().CurParser()->setState(c.state);
        game.backlog().scroll(L"down", false);
        EXPECT_TRUE(game.engine.state().backlogShown.current()) << "only input closes it";
        game.backlog().scroll(L"down", true);
        EXPECT_FALSE(game.engine.state().backlogShown.current());
        EXPECT_EQ(qle::currentGame().CurParser()->getState(), c.after) << "state " << int(c.state);
    }
}

TEST(TextboxBacklog, WheelStepsScrollTheShownBacklog) {
    REQUIRE_DISPLAY();
    BacklogGame game;
    for (int i = 0; i < 20; ++i)
        game.say(L"line " + std::to_wstring(i));
    const auto scroll = qle::scrollShownBacklog;
    // With false the backlog opens at its end; the call with true right after closes it, as a step
    // past the end does.
    scroll(qle::currentGame(), false);
    EXPECT_TRUE(game.engine.state().backlogShown.current());
    scroll(qle::currentGame(), true);
    EXPECT_FALSE(game.engine.state().backlogShown.current());
}

TEST(TextboxBacklog, EditModeKeepsTheBacklogBoxHistoryAndNoText) {
    REQUIRE_DISPLAY();
    TextEngine engine(false);
    engine.image("ball.png", 10, 10, sf::Color::White);
    engine.setLine(2);
    engine.box(L"log", 10, 10, 300, 300);
    engine.box(L"msg", 10, 200, 300, 30);
    engine.setLine(3);
    CmdHandlers::ExecuteBacklogConfig(qle::currentGame(),
                                      {L"backlogConfig", L"log", L"ball.png", L"300", L"10", L"100"});
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    NTextbox& log = static_cast<NTextbox&>(*named(L"log"));
    const size_t states = log.m_TextStates.size();
    for (int line = 10; line < 13; ++line) {
        engine.setLine(line);
        CmdHandlers::ExecuteLine(qle::currentGame(), {}, L"\"said", true);
    }
    EXPECT_EQ(engine.shown(L"msg"), L"said");
    EXPECT_EQ(log.getCreatedLine(), 2) << "the backlog box keeps the line it was made on";
    EXPECT_EQ(log.m_TextStates.size(), states);
    EXPECT_EQ(engine.registry().pBacklog->text(), L"") << "nothing accumulates in edit mode";
}

// With its font missing the backlog box has no lines per page. Text is kept as said, an opened
// page is empty with scroll ratio 1, and drawing a frame is expected to go through.
TEST(TextboxBacklog, BoxWithoutFontHasNoLinesPerPageAndDoesNotFail) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("ball.png", 10, 10, sf::Color::White);
    engine.box(L"log", 10, 10, 300, 300, L"missing.ttf");
    engine.box(L"msg", 10, 200, 300, 30);
    CmdHandlers::ExecuteBacklogConfig(qle::currentGame(), {L"backlogConfig", L"log", L"ball.png", L"300",
                                                           L"10", L"100", L"btn.png", L"btn2.png"});
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    NBacklog& b = *engine.registry().pBacklog;
    EXPECT_EQ(b.displayLines, 0);
    CmdHandlers::ExecuteLine(qle::currentGame(), {}, L"\"kept as it is", true);
    EXPECT_EQ(b.text(), L"kept as it is");
    b.scroll(L"up", true);
    EXPECT_EQ(b.page(), L"");
    EXPECT_EQ(b.getScrollRatio(), 1.f);
    engine.frame();
}

// Adding lines one by one gives the same text as laying the whole backlog out at once.
TEST(TextboxBacklog, IncrementalLayoutMatchesTheWholeText) {
    // A 160-wide box makes the longer lines wrap. Every fourth line (i % 4 == 3) continues the
    // paragraph before it with no separator. raw rebuilds the same text with blank lines between
    // paragraphs, and layoutText lays it out in one pass on a copy of the box's state.
    REQUIRE_DISPLAY();
    for (bool wordWrap : {false, true}) {
        BacklogGame game(true, 160, 300);
        NTextbox& log = *game.backlog().attachedTextbox();
        log.getCurrentTextState().wordWrap = wordWrap;
        std::wstring raw;
        for (int i = 0; i < 40; ++i) {
            std::wstring text = L"line " + std::to_wstring(i);
            for (int w = 0; w < i % 7; ++w)
                text += L" some words";
            const bool newParagraph = i % 4 != 3;
            game.say(text, newParagraph);
            raw += (newParagraph && !raw.empty() ? L"\n\n" : L"") + text;
        }
        sTextbox whole = log.getCurrentTextState();
        ASSERT_TRUE(layoutText(whole, raw, true, false));
        EXPECT_EQ(game.backlog().text(), whole.getString().toWideString()) << "word wrap:" << wordWrap;
    }
}
