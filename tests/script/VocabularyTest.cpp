/*
 * Checks the command vocabulary that NovelCommands builds. It covers which token lists each
 * command accepts and how the command file renames commands and sets display and keyword strings.
 * It also checks that a rebuilt vocabulary drives the parser's dispatch and bookmark word, and
 * that defaults hold when Config.xml is missing. Each test builds its own NovelCommands or takes
 * the one from the started game.
 */
#include <string>
#include <vector>

#include "host/Games.h"
#include "ScriptFixture.h"
#include "platform/MessageBox.h"

using qltest::ScriptFixture;

namespace {
// A command looked up by its default word, a token list for its test(), and whether that list
// should be accepted.
struct MatchCase {
    const wchar_t* command; // default word
    std::vector<std::wstring> tokens;
    bool accepted;
};
} // namespace

TEST_F(ScriptFixture, CommandsAcceptTheirTokenCountsAndWords) {
    makeGame();
    qle::wireEngine(); // the command families declare the vocabulary
    qle::NovelCommands commands;
    // "move" accepts any word it begins, such as moveCamera, while "text" matches only its own
    // word, so textbox1 is refused. An empty token list is refused.
    const MatchCase cases[] = {
        {L"clear", {L"clear"}, true},
        {L"clear", {L"clear", L"x"}, false},
        {L"move", {L"moveCamera", L"a", L"1", L"2"}, true}, // prefix command
        {L"move", {L"move", L"a", L"1"}, false},
        {L"text", {L"textbox1", L"a", L"b", L"c", L"d", L"e", L"f", L"g"}, false}, // exact command
        {L"text", {L"text", L"a", L"b", L"c", L"d", L"e", L"f", L"g"}, true},
        {L"bookmark", {L"bookmark"}, true},
        {L"bookmark", {L"bookmark", L"a", L"b", L"c", L"d"}, true},
        {L"endGame", {L"endGame", L"now"}, true},
        {L"continue_game", {L"continue_game"}, true},
        {L"bg", {L"bg", L"a", L"1", L"2", L"3"}, false},
        {L"sysButton", {L"sysButton", L"a", L"b", L"c"}, false},
        {L"sysButton", {L"sysButton", L"a", L"b", L"c", L"d", L"e", L"f"}, true},
        {L"\"", {L"\"Hello"}, true},
        {L"alphaFadein", {L"alphaFadein", L"a", L"500"}, true},
        {L"wait", {}, false},
    };
    for (const MatchCase& c : cases) {
        const auto& command = commands.getCommand(c.command);
        ASSERT_TRUE(command) << qle::NHelper::ws2s(c.command);
        EXPECT_EQ(command->test(c.tokens), c.accepted)
            << qle::NHelper::ws2s(c.command) << " with " << c.tokens.size() << " tokens";
    }
}

TEST_F(ScriptFixture, CommandFileRenamesCommandsAndDefinesKeywords) {
    // This file holds a two-word name, a command that does not exist, an empty name, two renames
    // of jump, a display string without a name, and two texts for the repeat option.
    makeGame("<Commands><c cmd=\"wait\" name=\"pause now\" /><c cmd=\"nosuch\" name=\"x\" />"
             "<c cmd=\"&quot;\" name=\"\" /><c cmd=\"jump\" name=\"goto\" /><c cmd=\"jump\" name=\"leap\" "
             "/></Commands>"
             "<DisplayStrings><s name=\"Msg_endGame\" custom=\"Quit?\" /><s name=\"\" custom=\"skipped\" "
             "/></DisplayStrings>"
             "<Keywords><Types><t name=\"cg\" custom=\"chara\" /></Types>"
             "<CmdOptions><o name=\"repeat\" custom=\"again\" /><o name=\"repeat\" custom=\"twice\" "
             "/></CmdOptions>"
             "</Keywords>");
    // start finds the working directory set by makeGame, so the game's NovelCommands reads this
    // command file.
    start(L"");
    qle::NovelCommands& commands = *qle::currentGame().pNCommands;
    // Only the first word of "pause now" becomes the name.
    EXPECT_EQ(commands.getCommand(L"wait")->name(), L"pause");
    EXPECT_EQ(commands.getCommand(L"jump")->name(), L"leap"); // the last rename wins
    EXPECT_EQ(commands.getCommand(L"\"")->name(), L"\"");     // an empty rename is refused
    // An entry for a command that does not exist adds nothing.
    EXPECT_EQ(commands.commands().count(L"nosuch"), 0u);
    EXPECT_EQ(commands.getScriptString(L"Msg_endGame"), L"Quit?");
    // Keyword entries are stored under their section name, an underscore and their name.
    EXPECT_EQ(commands.getScriptString(L"Types_cg"), L"chara");
    EXPECT_EQ(commands.getScriptString(L"CmdOptions_repeat"), L"again"); // the first text wins
    // movieFin is not in the file, yet its key exists with empty text, so options keep a key even
    // when undefined.
    EXPECT_EQ(commands.getScriptString(L"CmdOptions_movieFin"), L"");
    EXPECT_EQ(commands.scriptStrings().count(L"CmdOptions_movieFin"), 1u);
    // The display string without a name is skipped.
    EXPECT_EQ(commands.scriptStrings().count(L""), 0u);

    // The old word is now an unknown command; the new one is the wait.
    qle::Parser& parser = *main();
    std::vector<std::wstring> oldWord{L"wait"};
    // Dispatch goes by the current names: "wait" is logged as unknown, while "pause" runs the wait
    // and sets the state to PARSE_FIN.
    parser.ParseTokens(L"wait", oldWord, false);
    std::vector<std::wstring> newWord{L"pause"};
    parser.ParseTokens(L"pause", newWord, false);
    EXPECT_EQ(parser.getState(), qle::PARSE_FIN);
    const std::string text = log();
    EXPECT_NE(text.find("UNKNOWN or INVALID COMMAND:'wait'"), std::string::npos);
    EXPECT_EQ(text.find("UNKNOWN or INVALID COMMAND:'pause'"), std::string::npos);
    EXPECT_NE(text.find("command file gives '\"' an empty name"), std::string::npos);
}

// The editor's reload replaces the vocabulary: dispatch and the bookmark word follow the new one.
TEST_F(ScriptFixture, ARebuiltVocabularyDrivesDispatch) {
    // start without makeGame writes a command file with no entries, so the defaults apply at
    // first.
    start(L"bookmark start\nmark there\n");
    qle::Parser& parser = *main();
    qltest::writeFile(m_dir / "Config/commands.xml",
                      "<?xml version=\"1.0\"?>\n<ScriptStrings><Commands><c cmd=\"wait\" name=\"pause\" />"
                      "<c cmd=\"bookmark\" name=\"mark\" /></Commands></ScriptStrings>\n");
    qle::currentGame().pNCommands.reset();
    // The new NovelCommands reads the rewritten command file. The parser goes on using the game's
    // current vocabulary.
    qle::currentGame().pNCommands = std::make_unique<qle::NovelCommands>();
    // Setting PARSE_CONT first shows that only the renamed word changes the state.
    parser.setState(qle::PARSE_CONT);
    std::vector<std::wstring> oldWord{L"wait"};
    parser.ParseTokens(L"wait", oldWord, false);
    EXPECT_EQ(parser.getState(), qle::PARSE_CONT);
    std::vector<std::wstring> newWord{L"pause"};
    parser.ParseTokens(L"pause", newWord, false);
    EXPECT_EQ(parser.getState(), qle::PARSE_FIN);
    parser.setScriptText(L"main.txt", L"bookmark start\nmark there\n", true);
    EXPECT_EQ(parser.GotoBookmark(L"there"), 2);
    EXPECT_EQ(parser.GotoBookmark(L"start"), -1);
    EXPECT_NE(log().find("UNKNOWN or INVALID COMMAND:'wait'"), std::string::npos);
}

TEST_F(ScriptFixture, MissingConfigKeepsDefaultWordsAndSaysSo) {
    setenv("QUILLANE_MSGBOX", "stderr", 1);
    // makeGame is not called, so the directory has no Config folder.
    qltest::ScopedCwd cwd(m_dir.path());
    std::wstring shown;
    // Keeps the message text. The sink is cleared before the assertions so later tests do not
    // write into this local.
    qle::platform::setMessageBoxSink([&](const std::wstring& text, const std::wstring&) { shown = text; });
    qle::wireEngine();
    {
        // The message is shown while the vocabulary is built, and this object is destroyed before
        // the sink is cleared.
        qle::NovelCommands commands;
        EXPECT_EQ(commands.getCommand(L"wait")->name(), L"wait");
        EXPECT_TRUE(commands.scriptStrings().empty());
    }
    qle::platform::setMessageBoxSink({});
    // The message reports that Config.xml is missing and ends with the cur-directory label.
    EXPECT_EQ(shown, L"Config.xml file not found. cur-directory:");
}
