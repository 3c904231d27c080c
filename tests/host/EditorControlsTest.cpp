// The editor's control exports in-process: mode switches, pushed script text and the information poll.
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <string>

#include "host/Games.h"
#include "../script/ScriptFixture.h"
#include "quillane/Engine.h"
#include "script/Parser.h"

using qltest::ScriptFixture;

namespace {

const wchar_t kText[] = L"// one\n// two\n// three\n// four\n";

class EditorControls : public ScriptFixture {
protected:
    void startEditor() {
        start(kText, false);
        // Cleared before the first setNovelScriptText, so the script is handled as an editor's
        // script and not as an application's.
        qle::currentGame().isApplication = false;
        setNovelScriptText(L"main.txt", kText, 2, 0);
        ASSERT_EQ(main()->readlineno, 2);
    }
};

// Each mode is set twice. The first call must act and the second must not: switching to 1 adds one
// novel state for the play-through, and switching back to 0 removes it.
TEST_F(EditorControls, SetGameModeActsOnlyOnARealChange) {
    startEditor();
    setGameMode(1);
    setGameMode(1);
    EXPECT_EQ(qle::currentGame().NovelStates().size(), 2u) << "one copy for the play-through, not two";
    EXPECT_TRUE(vars().gameMode);
    EXPECT_EQ(vars().gameModeLine, 2);
    main()->ResetToLine(4); // the play went on

    setGameMode(0);
    setGameMode(0);
    ASSERT_EQ(qle::currentGame().NovelStates().size(), 1u) << "the only state is never dropped";
    EXPECT_FALSE(vars().gameMode);
    EXPECT_EQ(vars().gameModeLine, -1);
    EXPECT_EQ(main()->readlineno, 2) << "back on the line the play started from";
    // Only the repeated call to mode 0 logs that the mode is unchanged; the first one acts.
    EXPECT_EQ(count(log(), "mode 0 unchanged"), 1u);
}

TEST_F(EditorControls, SetNovelScriptTextChoosesBetweenIgnoreAmendResetAndRewind) {
    struct Case {
        const wchar_t* name;
        int line;
        uint8_t reset;
        int lineAfter;
        const char* logged;
    };
    const Case cases[] = {
        {L"main.txt", 2, 0, 2, "(same), lineno: 2 (same)"},
        {L"main.txt", 0, 0, 2, "Invalid lineno argument: 0"},
        {L"main.txt", -2, 1, 2, "Invalid lineno argument: -2"},
        {L"main.txt", 2, 1, 2, "AMEND CURLINE ONWARDS"},
        {L"main.txt", 3, 1, 3, "COMPLETE RESET"},
        {L"other.txt", 2, 1, 2, "COMPLETE RESET"},
        {L"main.txt", 1, 0, 1, "destination line:1 < parser curline:2. amend entity list"},
        {L"main.txt", 4, 0, 4, "[DLL::setNovelScriptText:same-script] filename:main.txt, lineno:4"},
    };
    startEditor();
    for (const Case& c : cases) {
        setNovelScriptText(L"main.txt", kText, 2, 1); // back to line 2 of main.txt
        ASSERT_EQ(main()->readlineno, 2);
        qle::NHelper::OutputDebugStringN(qle::Severity::info, L"--case--\n");
        setNovelScriptText(c.name, kText, c.line, c.reset);
        EXPECT_EQ(main()->readlineno, c.lineAfter) << c.logged;
    }
    const std::string text = log();
    size_t at = 0;
    for (const Case& c : cases) {
        // Sections are searched in table order, so each expected text must appear between its own
        // marker and the next one.
        at = text.find("--case--", at);
        ASSERT_NE(at, std::string::npos);
        // For the last case this is npos, and substr then takes the rest of the log.
        const size_t next = text.find("--case--", at + 1);
        EXPECT_NE(text.substr(at, next - at).find(c.logged), std::string::npos) << c.logged;
        // Moving one character past the current marker lets the next search find the following
        // marker rather than this one.
        at += 1;
    }
}

// A called script on top of the stack does not decide what is "the same" line: the main script does.
TEST_F(EditorControls, SetNovelScriptTextComparesWithTheMainParser) {
    startEditor();
    auto called =
        std::make_shared<qle::Parser>(qle::currentGame(), L"called.txt", L"// x\n", qle::CALLED_SCRIPT);
    called->readlineno = 2;
    stack().push(called);
    setNovelScriptText(L"called.txt", L"// x\n", 2, 0);
    EXPECT_EQ(stack().size(), 1u) << "only the main parser stays";
    EXPECT_EQ(main()->scriptName, L"main.txt");
    EXPECT_EQ(count(log(), "(same)"), 0u);
}

TEST_F(EditorControls, InformationCutsALongImageNameAndReportsOnce) {
    startEditor();
    // A window is attached for the poll and reset before the test ends.
    qle::currentGame().pRenderWindow = std::make_unique<sf::RenderWindow>(sf::VideoMode(64, 64), "controls");
    const std::wstring longName(300, L'n');
    vars().entitySelection = {2, 1, longName, 0};
    wchar_t buffer[300];
    // The '#' fill shows which characters getDLLInformation wrote.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    QlSelection selection{};
    int32_t state = -1;
    const QlInformation info = getDLLInformation(&state, buffer, &selection, 1);
    EXPECT_EQ(state, info.parserState);
    // A 300-character name is cut to kQlNameChars characters. Its terminator sits at index
    // kQlNameChars, so index kQlNameChars + 1 must still hold '#'.
    EXPECT_EQ(std::wstring(buffer), longName.substr(0, kQlNameChars));
    EXPECT_EQ(buffer[kQlNameChars + 1], L'#') << "nothing written past the terminator";
    EXPECT_EQ(selection.state, 2);
    EXPECT_EQ(selection.kind, 1);
    EXPECT_EQ(vars().entitySelection.state, 2) << "a moving image's report stays";
    qle::currentGame().pRenderWindow.reset();
    EXPECT_NE(log().find("WARNING: (getDLLInformation) image name cut"), std::string::npos);
}

} // namespace
