/*
 * Tests of Parser's reading loop and the script stack. They cover how blank files end, script_fin,
 * called scripts and their depth limit, bookmarks with their script variables, jumps within and
 * between files, and ResetToLine. They also cover edit-mode reading, timed waits, skip mode and
 * the text-block flag after a jump. Each test starts a script through ScriptFixture, drives it
 * with ReadScript, GotoBookmark or stepFrame, and checks the parser state, readlineno, the stack
 * size and the log. Tests that loop over variants call TearDown themselves, so each pass starts
 * clean.
 */
#include <string>

#include "ScriptFixture.h"

using qltest::ScriptFixture;

TEST_F(ScriptFixture, BlankLinesEndInParseFinAtTheirCount) {
    // Three lines each; the second text has only whitespace and no final line feed. Both stop in
    // PARSE_FIN with readlineno equal to the line count.
    for (const std::wstring& text : {std::wstring(L"\n\n\n"), std::wstring(L"\n \n\t")}) {
        start(text);
        main()->ReadScript(-1);
        EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
        EXPECT_EQ(main()->readlineno, 3);
        TearDown();
    }
}

TEST_F(ScriptFixture, ScriptFinIsSkippedInMainAndEndsACalledScript) {
    makeGame();
    script("sub.txt", "in_sub\nscript_fin\nnever_in_sub\n");
    start(L"first\nscript_fin\nscript sub.txt\nafter_sub\n");
    main()->ReadScript(-1);
    EXPECT_EQ(stack().size(), 1u);
    EXPECT_EQ(main()->readlineno, 4);
    const std::string text = log();
    EXPECT_NE(text.find("COMMAND:'in_sub' script-name:sub.txt curline:1"), std::string::npos);
    EXPECT_EQ(text.find("never_in_sub"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'after_sub' script-name:main.txt curline:4"), std::string::npos);
    EXPECT_EQ(text.find("COMMAND:'script_fin'"), std::string::npos);
}

// A called script's final wait holds whether or not the file ends with a line feed.
TEST_F(ScriptFixture, CalledScriptWaitsOnItsLastLineWithOrWithoutLineFeed) {
    // The called script's last line is a plain wait, once without and once with a final line feed.
    for (const char* sub : {"in_sub\nwait", "in_sub\nwait\n"}) {
        makeGame();
        script("sub.txt", sub);
        start(L"script sub.txt\nafter_sub\n");
        main()->ReadScript(-1);
        // The called script stays on the stack while its wait holds.
        ASSERT_EQ(stack().size(), 2u) << sub;
        EXPECT_EQ(current()->getState(), qle::PARSE_FIN);
        stack().stepFrame(); // nothing continues a plain wait by itself
        EXPECT_EQ(stack().size(), 2u);

        current()->setState(qle::PARSE_CONT); // the player continues
        stack().stepFrame();
        EXPECT_EQ(stack().size(), 1u);
        EXPECT_EQ(main()->getState(), qle::PARSE_CONT);
        stack().stepFrame();
        EXPECT_EQ(main()->readlineno, 2);
        EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
        // Clearing the fixture and its working-directory holder lets the next pass build its game
        // afresh.
        TearDown();
        m_cwd.reset();
    }
}

TEST_F(ScriptFixture, ScriptCallingItselfStopsAtTheDepthLimit) {
    makeGame();
    script("self.txt", "script self.txt\n");
    start(L"script self.txt\nafter\n");
    main()->ReadScript(-1);
    EXPECT_EQ(stack().size(), 1u); // every level ended and was popped
    EXPECT_EQ(main()->readlineno, 2);
    const std::string text = log();
    EXPECT_EQ(
        count(text, "scripts called 64 deep, the limit: the call of self.txt in self.txt line 1 is skipped"),
        1u);
    // Each level logs the same lines: after two levels the log counts them instead of writing them.
    EXPECT_EQ(count(text, "LOADING NEW SCRIPT:self.txt"), 2u);
    EXPECT_NE(text.find("message(s) of a loop of"), std::string::npos);
}

TEST_F(ScriptFixture, FirstBookmarkWinsAndJumpContinuesAfterIt) {
    start(L"jump target\nskipped\nbookmark target\nfirst_after\nbookmark target\nsecond_after\n");
    main()->ReadScript(-1);
    const std::string text = log();
    EXPECT_EQ(text.find("'skipped'"), std::string::npos);
    EXPECT_NE(text.find("found bookmark:target (line:3)"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'first_after' script-name:main.txt curline:4"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'second_after' script-name:main.txt curline:6"), std::string::npos);
}

TEST_F(ScriptFixture, MissingBookmarkContinuesAfterTheJumpLine) {
    start(L"one\njump nowhere\nthree\n");
    main()->ReadScript(-1);
    EXPECT_EQ(main()->readlineno, 3);
    const std::string text = log();
    EXPECT_NE(text.find("BOOKMARK:nowhere DOES NOT EXIST"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'three' script-name:main.txt curline:3"), std::string::npos);
}

TEST_F(ScriptFixture, BookmarkDeclaresScriptVariablesThatValuesFill) {
    start(L"x\nbookmark part _x _y\n");
    qle::Parser& parser = *main();
    // GotoBookmark returns the bookmark's line, 2, and declares _x and _y with empty values.
    ASSERT_EQ(parser.GotoBookmark(L"part"), 2);
    parser.PushScriptVarNames({L"'abc'"});
    ASSERT_EQ(parser.m_script_vars.size(), 2u);
    EXPECT_EQ(parser.m_script_vars[0].second, L""); // too few values: nothing changes
    // With enough values, the quotes around 'abc' are stripped, 7 is kept as text, and the extra
    // value is ignored.
    parser.PushScriptVarNames({L"'abc'", L"7", L"extra"});
    EXPECT_EQ(parser.m_script_vars[0], std::make_pair(std::wstring(L"_x"), std::wstring(L"abc")));
    EXPECT_EQ(parser.m_script_vars[1], std::make_pair(std::wstring(L"_y"), std::wstring(L"7")));
    EXPECT_NE(log().find("var_values.size() < m_script_vars.size()"), std::string::npos);
}

// Each jump back to a bookmark once added its variable names again: a two-line loop grew by three names a
// pass (hundreds of megabytes in a minute). The names are declared once and keep their values.
TEST_F(ScriptFixture, JumpingBackToABookmarkDeclaresItsVariablesOnce) {
    // b1 declares _x _y _z and b2 declares _y _w. Since _y is shared, after 1000 round trips the
    // list must hold exactly 4 names, in first-declared order.
    start(L"bookmark b1 _x _y _z\nx\nbookmark b2 _y _w\n");
    qle::Parser& parser = *main();
    ASSERT_EQ(parser.GotoBookmark(L"b1"), 1);
    parser.PushScriptVarNames({L"1", L"2", L"3"});
    for (int pass = 0; pass < 1000; ++pass) {
        parser.GotoBookmark(L"b1");
        parser.GotoBookmark(L"b2");
    }
    // Three names from b1 plus _w from b2. _y keeps the value 2, and _w stays empty.
    ASSERT_EQ(parser.m_script_vars.size(), 4u);
    EXPECT_EQ(parser.m_script_vars[0], std::make_pair(std::wstring(L"_x"), std::wstring(L"1")));
    EXPECT_EQ(parser.m_script_vars[1], std::make_pair(std::wstring(L"_y"), std::wstring(L"2")));
    EXPECT_EQ(parser.m_script_vars[3], std::make_pair(std::wstring(L"_w"), std::wstring()));
}

TEST_F(ScriptFixture, ResetToLineExecutesThatLineNext) {
    start(L"l1\nl2\nl3\nl4\nl5\nl6\n");
    main()->ResetToLine(4);
    EXPECT_EQ(main()->readlineno, 3);
    main()->ReadScript(5);
    EXPECT_EQ(main()->readlineno, 5);
    const std::string text = log();
    EXPECT_EQ(text.find("'l3'"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'l4' script-name:main.txt curline:4"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'l5' script-name:main.txt curline:5"), std::string::npos);
    EXPECT_EQ(text.find("'l6'"), std::string::npos);
}

TEST_F(ScriptFixture, FailedGoToScriptLeavesTheParserWhereItWas) {
    start(L"a\nb\nc\n");
    main()->ReadScript(2);
    main()->GoToScript(L"missing.txt", L"here");
    EXPECT_EQ(main()->scriptName, L"main.txt");
    EXPECT_EQ(main()->readlineno, 2);
    main()->ReadScript(-1);
    const std::string text = log();
    EXPECT_NE(text.find("GoToScript] FAILED! dest-script:missing.txt, dest-bookmark:here"),
              std::string::npos);
    EXPECT_NE(text.find("COMMAND:'c' script-name:main.txt curline:3"), std::string::npos);
}

TEST_F(ScriptFixture, JumpToAnotherScriptFileAtABookmark) {
    makeGame();
    script("other.txt", "no\nbookmark here\nyes\n");
    start(L"jump other.txt here\nnot_reached\n");
    main()->ReadScript(-1);
    EXPECT_EQ(main()->scriptName, L"other.txt");
    EXPECT_EQ(main()->readlineno, 3);
    const std::string text = log();
    EXPECT_NE(text.find("COMMAND:'yes' script-name:other.txt curline:3"), std::string::npos);
    EXPECT_EQ(text.find("not_reached"), std::string::npos);
}

TEST_F(ScriptFixture, EditModeReadsThroughWaitsUpToTheTargetLine) {
    start(L"\"Hello\nwait\nwait 500\n.wait 800\nwait\n\"More text\nwait\nx\ny\nz\nbeyond\n", false);
    main()->ReadScript(10);
    EXPECT_EQ(main()->readlineno, 10);
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
    EXPECT_EQ(log().find("beyond"), std::string::npos);
}

TEST_F(ScriptFixture, TimedWaitHoldsTheParserUntilItsTimeIsUp) {
    int64_t now = 1000;
    // The clock is stubbed, so waits are measured against now, which the logged duration shows to
    // be in milliseconds.
    qle::platform::setClockForTesting([&] { return now; });
    start(L"wait 1500\nafter\nwait 0\nwait -3\n.wait 200\nlast\n");
    main()->ReadScript(-1);
    EXPECT_EQ(main()->getState(), qle::SYNC_EXEC);
    EXPECT_EQ(main()->readlineno, 1);
    // At 2499 the wait still holds; one more millisecond releases it.
    now += 1499;
    stack().stepFrame();
    EXPECT_EQ(main()->getState(), qle::SYNC_EXEC);
    now += 1;
    stack().stepFrame(); // 0 and -3 continue at once; the prefixed wait holds again
    EXPECT_EQ(main()->getState(), qle::SYNC_EXEC);
    EXPECT_EQ(main()->readlineno, 5);
    EXPECT_EQ(main()->syncDuration, 200);

    // A read that starts at or before the waiting line cancels the wait.
    main()->ResetToLine(5);
    main()->ReadScript(-1);
    EXPECT_EQ(main()->getState(), qle::SYNC_EXEC); // line 5 ran again and set a new wait
    now += 200;
    stack().stepFrame();
    EXPECT_EQ(main()->readlineno, 6);
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
    EXPECT_NE(log().find("SYNC_EXEC COMPLETE. duration:1500ms"), std::string::npos);
}

TEST_F(ScriptFixture, SkipModeDoesNotWaitForTimedCommands) {
    start(L"wait 1500\nafter\n");
    // Skip reading with sysTextSkipMethod 0 lets wait 1500 pass at once, so the whole script is
    // read in one call.
    vars().textReadMethod = qle::ReadMethod::skip;
    vars().sysTextSkipMethod = 0;
    main()->ReadScript(-1);
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
    EXPECT_EQ(main()->readlineno, 2);
}

// A jump lands with the text-block flag a read from line 1 would have at the bookmark.
TEST_F(ScriptFixture, BookmarkJumpRestoresTheTextBlockFlag) {
    start(L"\"Hello\nbookmark inside\nstill_text\n~bookmark outside\nnot_text\n");
    qle::Parser& parser = *main();
    ASSERT_EQ(parser.GotoBookmark(L"inside"), 2);
    EXPECT_TRUE(parser.textBlock());
    ASSERT_EQ(parser.GotoBookmark(L"outside"), 4);
    EXPECT_FALSE(parser.textBlock());
    ASSERT_EQ(parser.GotoBookmark(L"inside"), 2);
    parser.ReadScript(3);
    const std::string text = log();
    EXPECT_EQ(text.find("still_text"), std::string::npos);
}
