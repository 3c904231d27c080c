/*
 * Tests of how Parser turns one script line into tokens and dispatches them. They cover comments
 * and quotes, tilde and dot prefixes, multi-line text blocks, and triggered lines that keep the
 * current line's tokens. They also cover command words renamed by game settings, inline text and
 * {{name}} variable expansion. ScriptFixture supplies the running parser through main(), a script
 * through start(), settings through makeGame() and the debug log through log(). Most checks read
 * curlineTokens or the log entries for unknown commands.
 */
#include <string>
#include <vector>

#include "ScriptFixture.h"

using qltest::ScriptFixture;
using Tokens = std::vector<std::wstring>;

namespace {
struct LineCase {
    const wchar_t* line;
    Tokens tokens; // the processed tokens the commands are tested with; empty = nothing dispatched
};
} // namespace

TEST_F(ScriptFixture, CommentsQuotesAndTildesShapeTheTokens) {
    start(L"");
    qle::Parser& parser = *main();
    // A separate // token ends the line, and a line starting with // or ~// is all comment. A line
    // starting with a space and then //x runs //x as a command, and // inside a longer token is
    // kept. Runs of spaces inside quotes collapse to one, and a leading tilde or dot is dropped
    // from the command word.
    const LineCase cases[] = {
        {L"bookmark room.png // the room", {L"bookmark", L"room.png"}},
        {L"bookmark http://example.org/a", {L"bookmark", L"http://example.org/a"}},
        {L"// a remark", {}},
        {L"~// a remark", {}},
        {L" //x", {L"//x"}}, // not a comment: tested as a command
        {L"var x = 'a  b c' d", {L"var", L"x", L"=", L"'a b c'", L"d"}},
        {L"bookmark \"Really quit", {L"bookmark", L"\"Really quit"}}, // an unclosed quote takes the rest
        {L"~bookmark room.png // remark", {L"bookmark", L"room.png"}},
        {L"~bookmark all", {L"bookmark", L"all"}},
        {L".wait 0", {L"wait", L"0"}},
    };
    // curlineTokens is cleared on each pass, so a line that dispatches nothing leaves it empty.
    for (const LineCase& c : cases) {
        parser.curlineTokens.clear();
        Tokens tokens = qle::NHelper::tokenize(c.line);
        parser.ParseTokens(c.line, tokens, false);
        EXPECT_EQ(parser.curlineTokens, c.tokens) << qle::NHelper::ws2s(c.line);
    }
    // Of all the lines, only //x is unknown, and exactly one asks for a sync (timed) command.
    const std::string text = log();
    EXPECT_NE(text.find("UNKNOWN or INVALID COMMAND:'//x'"), std::string::npos);
    EXPECT_EQ(count(text, "SYNC COMMAND wants to be executed"), 1u);
    EXPECT_EQ(count(text, "UNKNOWN or INVALID COMMAND"), 1u);
}

TEST_F(ScriptFixture, TextBlocksContinueUntilATildeLine) {
    start(L"\"Hello there\nsecond line\n~\"Tilde text\n~bookmark x\nafter_block\n~// closes\nnot_text\n");
    qle::Parser& parser = *main();
    // Each ReadScript(n) call reads up to line n, so here each call advances one line.
    parser.ReadScript(1);
    EXPECT_TRUE(parser.textBlock());
    parser.ReadScript(2); // inside the block: text, not a command
    EXPECT_TRUE(parser.textBlock());
    parser.ReadScript(3); // the tilde is not part of the text
    EXPECT_EQ(parser.curlineTokens, (Tokens{L"\"Tilde text"}));
    EXPECT_TRUE(parser.textBlock());
    parser.ReadScript(4);
    EXPECT_FALSE(parser.textBlock());
    parser.ReadScript(-1);
    const std::string text = log();
    EXPECT_EQ(text.find("'second"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'after_block' script-name:main.txt curline:5"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'not_text' script-name:main.txt curline:7"), std::string::npos);
}

TEST_F(ScriptFixture, TriggeredLineLeavesTheReadLineAlone) {
    start(L"");
    qle::Parser& parser = *main();
    parser.curlineTokens = {L"outer", L"line"};
    // The triggered line runs its wait with the comment removed, and leaves the tokens of the line
    // being read untouched.
    parser.RunTriggeredLine(L"wait 300 // bound to a key");
    EXPECT_EQ(parser.curlineTokens, (Tokens{L"outer", L"line"}));
    EXPECT_EQ(parser.getState(), qle::SYNC_EXEC);
    EXPECT_EQ(parser.syncDuration, 300);

    // A stored command handed over in curlineTokens with an empty list is run from those tokens.
    parser.curlineTokens = {L"jump", L"nowhere"};
    Tokens empty;
    // Passing true with an empty token list makes the parser fall back to curlineTokens, here a
    // jump to a missing bookmark.
    parser.ParseTokens(L"", empty, true);
    EXPECT_EQ(parser.curlineTokens, (Tokens{L"jump", L"nowhere"}));
    const std::string text = log();
    EXPECT_NE(text.find("parseTokens.size() == 0. using Parser.curlineTokens"), std::string::npos);
    EXPECT_NE(text.find("BOOKMARK:nowhere DOES NOT EXIST"), std::string::npos);
}

TEST_F(ScriptFixture, RenamedWordsAndKeywordTextsDriveDispatch) {
    // Renames the commands bookmark and jump to label and goto, and spells the buttonSelect option
    // as choice.
    makeGame("<Commands><c cmd=\"bookmark\" name=\"label\" /><c cmd=\"jump\" name=\"goto\" /></Commands>"
             "<Keywords><CmdOptions><o name=\"buttonSelect\" custom=\"choice\" /></CmdOptions></Keywords>");
    start(L"goto there\nskipped\nbookmark there\nlabel there\nwait choice\nnot_yet\n");
    main()->ReadScript(-1);
    EXPECT_EQ(main()->getState(), qle::WAIT_BUTTON_SELECT);
    EXPECT_EQ(main()->readlineno, 5);
    const std::string text = log();
    EXPECT_NE(text.find("found bookmark:there (line:4)"), std::string::npos);
    EXPECT_EQ(text.find("skipped"), std::string::npos);
    EXPECT_EQ(text.find("not_yet"), std::string::npos);
}

TEST_F(ScriptFixture, InlineTextNeverReadsPastItsTokens) {
    start(L"text box 10 20 5 font.ttf 24 12\nafter\n");
    main()->ReadScript(-1);
    EXPECT_EQ(main()->readlineno, 2);
    const std::string text = log();
    // A lone number after the size is the label itself (a page number), not a maximum with no text.
    EXPECT_EQ(text.find("text command without text: 'box'"), std::string::npos);
    EXPECT_NE(text.find("COMMAND:'after' script-name:main.txt curline:2"), std::string::npos);
}

TEST_F(ScriptFixture, VariablesExpandInUnquotedTokensOnly) {
    start(L"bookmark part _who\n");
    vars().variables[L"place"] = L"park";
    ASSERT_EQ(main()->GotoBookmark(L"part"), 1);
    main()->PushScriptVarNames({L"mina"});
    Tokens tokens{L"bookmark", L"{{place}}.png", L"'{{place}}'", L"{{_who}}"};
    // {{place}} becomes park inside an unquoted token, while the quoted token keeps its braces.
    // The script variable _who expands as well.
    main()->ParseTokens(L"bookmark {{place}}.png '{{place}}' {{_who}}", tokens, false);
    EXPECT_EQ(main()->curlineTokens, (Tokens{L"bookmark", L"park.png", L"'{{place}}'", L"mina"}));
}
