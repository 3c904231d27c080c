// The flow commands as scripts use them: calling scripts with bookmarks and values, leaving called scripts
// by a jump to another file, and the failures that must leave reading where it was.
#include <string>

#include "../script/ScriptFixture.h"
#include "play/Play.h"
#include "entities/Entity.h"
#include "play/Input.h"

using qltest::ScriptFixture;

namespace {
// Stands in for a playing movie: a movie wait needs an entity that can end it.
struct MovieStandIn : qle::NEntity {
    MovieStandIn() : qle::NEntity(qle::currentGame(), qle::NTYPE_MOVIE, L"movie", 0) {}
    void Draw(sf::RenderTarget&, int) override {}
};
} // namespace

TEST_F(ScriptFixture, CalledScriptPartGetsItsVariablesAndReturns) {
    makeGame();
    script(
        "lib.txt",
        "not_this\nbookmark greet _who _mood\nis_{{_who}}\nfeels_{{_mood}}\nscript_fin\nnot_this_either\n");
    start(L"script lib.txt greet mina 'calm'\nback_in_main\n");
    main()->ReadScript(-1);
    EXPECT_EQ(stack().size(), 1u);
    const std::string text = log();
    EXPECT_NE(text.find("COMMAND:'is_mina' script-name:lib.txt curline:3"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'feels_calm' script-name:lib.txt curline:4"), std::string::npos);
    EXPECT_EQ(text.find("not_this"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'back_in_main' script-name:main.txt curline:2"), std::string::npos);
}

TEST_F(ScriptFixture, FailedScriptCallsLeaveTheCallerReading) {
    makeGame();
    script("lib.txt", "bookmark here\nin_lib\n");
    start(L"script missing.txt\nscript lib.txt nowhere\nstill_main\n");
    main()->ReadScript(-1);
    EXPECT_EQ(stack().size(), 1u);
    EXPECT_EQ(main()->readlineno, 3);
    const std::string text = log();
    EXPECT_NE(text.find("ExecuteScript] FAILED! dest-script:missing.txt"), std::string::npos);
    EXPECT_NE(text.find("TRIED TO JUMP TO INVALID BOOKMARK"), std::string::npos);
    EXPECT_EQ(text.find("in_lib"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'still_main' script-name:main.txt curline:3"), std::string::npos);
}

TEST_F(ScriptFixture, StarJumpEndsCalledScriptsAndMovesTheMainParser) {
    makeGame();
    script("lib.txt", "wait\njump *chapter2.txt start\n");
    script("chapter2.txt", "skipped\nbookmark start\nin_chapter2\n");
    start(L"script lib.txt\nnot_reached\n");
    main()->ReadScript(-1);
    ASSERT_EQ(stack().size(), 2u); // the called script waits on its first line
    current()->setState(qle::PARSE_CONT);
    stack().stepFrame(); // the jump: the called script is finished and popped
    EXPECT_EQ(stack().size(), 1u);
    EXPECT_EQ(main()->scriptName, L"chapter2.txt");
    stack().stepFrame(); // the main parser reads on in the new file
    const std::string text = log();
    EXPECT_NE(text.find("COMMAND:'in_chapter2' script-name:chapter2.txt curline:3"), std::string::npos);
    EXPECT_EQ(text.find("not_reached"), std::string::npos);
    EXPECT_EQ(text.find("'skipped'"), std::string::npos);
}

// Each wait line by the parser state it leaves, with the game's own option words. A word that names no
// option of the game is read as a number and refused: the line waits for the player like a plain wait.
TEST_F(ScriptFixture, WaitOptionsSetTheirStatesAndEditModeNeverWaits) {
    makeGame("<Keywords><CmdOptions><o name=\"movieFin\" custom=\"movieEnd\" /><o name=\"userCanEnd\" "
             "custom=\"skippable\" /><o name=\"buttonSelect\" custom=\"choose\" />"
             "</CmdOptions></Keywords>");
    start(L"");
    vars().entities.insert(std::make_shared<MovieStandIn>(), 0, L"", qle::Scene::kNoLine, false);
    struct Case {
        const wchar_t* line;
        uint8_t state;
    };
    const Case cases[] = {
        {L"wait", qle::PARSE_FIN},
        {L"wait choose", qle::WAIT_BUTTON_SELECT},
        {L"wait movieEnd", qle::WAIT_MOVIE_FIN},
        {L"wait movieEnd skippable", qle::WAIT_MOVIE_FIN_USER_CAN_END},
        {L"wait movieEnd later", qle::WAIT_MOVIE_FIN}, // a movie wait ignores one other word
        {L"wait movieEnd 5 skippable", qle::PARSE_FIN},
        {L"wait textInput", qle::WAIT_TEXT_INPUT},
        {L"wait 1500", qle::SYNC_EXEC},
        {L"wait -3", qle::PARSE_CONT},      // no time to wait: reading goes on
        {L"wait msgbox", qle::PARSE_FIN},   // an option the command file does not define
        {L"wait movieFin", qle::PARSE_FIN}, // the default word of an option this game renames
        {L"wait choose 5", qle::PARSE_FIN}, // the other options stand alone
        {L"wait skippable", qle::PARSE_FIN},
        {L"wait 500 skippable", qle::PARSE_FIN},
        {L"wait 1 2 3", qle::PARSE_CONT}, // fits no form: skipped
    };
    for (const Case& c : cases) {
        main()->setState(qle::PARSE_CONT);
        std::vector<std::wstring> tokens = qle::NHelper::tokenize(c.line);
        main()->ParseTokens(c.line, tokens, false);
        EXPECT_EQ(main()->getState(), c.state) << qle::NHelper::ws2s(c.line);
    }
    vars().gameMode = false;
    main()->setState(qle::PARSE_CONT);
    std::vector<std::wstring> tokens{L"wait", L"1500"};
    main()->ParseTokens(L"wait 1500", tokens, false);
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT);
    const std::string text = log();
    EXPECT_NE(text.find("[ExecuteWait] WAIT for: choose"), std::string::npos);
    EXPECT_NE(text.find("TOKEN NOT A NUMBER: 'msgbox'"), std::string::npos);
    EXPECT_NE(text.find("fit no form of the command, line skipped: wait [until] [ms] [end]"),
              std::string::npos);
}

TEST_F(ScriptFixture, MovieWaitWithoutAMovieGoesOn) {
    makeGame("<Keywords><CmdOptions><o name=\"movieFin\" custom=\"movieEnd\" /></CmdOptions></Keywords>");
    start(L"wait movieEnd\nafter_movie\nwait\n");
    main()->ReadScript(-1); // the movie failed to load: nothing could end the wait
    EXPECT_EQ(main()->readlineno, 3);
    // A wait restored without its movie (a loaded save) is released by the frame's pass.
    main()->setState(qle::WAIT_MOVIE_FIN);
    qle::play::releaseOrphanMovieWait(qle::currentGame());
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT);
    const std::string text = log();
    EXPECT_NE(text.find("no movie to wait for"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'after_movie'"), std::string::npos);
}

TEST_F(ScriptFixture, CalledScriptJumpsWithinItselfAndToAnotherFileThenReturns) {
    makeGame();
    script("lib.txt", "jump skip\nnot_run\nbookmark skip\nin_lib\njump part2.txt go\nnot_run_either\n");
    script("part2.txt", "not_run_either\nbookmark go\nin_part2\nscript_fin\n");
    start(L"script lib.txt\nback_in_main\n");
    main()->ReadScript(-1);
    EXPECT_EQ(stack().size(), 1u);
    EXPECT_EQ(main()->scriptName, L"main.txt");
    const std::string text = log();
    EXPECT_NE(text.find("COMMAND:'in_lib' script-name:lib.txt curline:4"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'in_part2' script-name:part2.txt curline:3"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'back_in_main' script-name:main.txt curline:2"), std::string::npos);
    EXPECT_EQ(text.find("not_run"), std::string::npos);
}

// Jump lines by where the main parser stands afterwards. A file target takes its bookmark only when the
// line names nothing more; a bookmark target ignores what follows it.
TEST_F(ScriptFixture, JumpLinesGoToTheirFileOrBookmark) {
    makeGame();
    script("part2.txt", "top\nbookmark go\nin_part2\n");
    struct Case {
        const wchar_t* line;
        const wchar_t* script;
        int line_after;
    };
    const Case cases[] = {
        {L"jump part2.txt go", L"part2.txt", 2},      {L"jump part2.txt", L"part2.txt", 0},
        {L"jump part2.txt go more", L"part2.txt", 0}, {L"jump there", L"main.txt", 3},
        {L"jump there more", L"main.txt", 3},         {L"jump nowhere", L"main.txt", 1},
    };
    for (const Case& c : cases) {
        start(L"bookmark here\nline2\nbookmark there\n");
        main()->readlineno = 1;
        main()->RunTriggeredLine(c.line);
        EXPECT_EQ(main()->scriptName, c.script) << qle::NHelper::ws2s(c.line);
        EXPECT_EQ(main()->readlineno, c.line_after) << qle::NHelper::ws2s(c.line);
    }
}
