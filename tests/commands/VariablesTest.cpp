// Variables as scripts use them: assignment and arithmetic, text values, conditions and their jumps,
// expansion of {{name}} references, the computed names, and global variables in global0.xml.
#include <set>
#include <string>

#include "host/Games.h"
#include "../script/ScriptFixture.h"
#include <pugixml.hpp>

#include "commands/CmdHandlers.h"
#include "support/DebugLog.h"

using qltest::ScriptFixture;

namespace {

// Fixture whose lines run as triggered lines on the main parser, the same path a trigger takes.
// The store is read back through vars() as narrow text.
class Variables : public ScriptFixture {
protected:
    void run(const std::wstring& line) { main()->RunTriggeredLine(line); }
    // Returns "<unset>" for a missing name, so a case expecting "" means the variable exists with
    // empty text. That is different from never having been set.
    std::string value(const std::wstring& name) {
        const auto found = vars().variables.find(name);
        return found == vars().variables.end() ? "<unset>" : qle::NHelper::ws2s(found->second);
    }
};

} // namespace

// The cases share one store and run in order, so each expectation depends on the lines before it.
// For x: 5, then 8, then 8/3 gives 2, then -8, then 24, then 24/-5 gives -4. A refused line keeps
// the previous value. For big: 2147483647 + 1 wraps to -2147483648, dividing that by -1 leaves it
// unchanged, and doubling it gives 0.
TEST_F(Variables, VarAssignsComputesAndRefusesWithItsMessages) {
    start(L"");
    struct Case {
        const wchar_t* line;
        const wchar_t* name;
        const char* expected;
        const char* logged; // expected log text, or nullptr
    };
    const Case cases[] = {
        {L"var x = 5", L"x", "5", nullptr},
        {L"var x += 3", L"x", "8", nullptr},
        {L"var x /= 3", L"x", "2", nullptr},
        {L"var x -= 10", L"x", "-8", nullptr},
        {L"var x *= -3", L"x", "24", nullptr},
        {L"var x /= -5", L"x", "-4", nullptr}, // truncation toward zero
        {L"var x /= 0", L"x", "-4", "ERROR: division by zero"},
        {L"var x %= 2", L"x", "-4", "calculation:'%=' DOES NOT EXIST"},
        {L"var z = 4", L"z", "4", nullptr},
        {L"var y = 1", L"y", "1", nullptr},
        {L"var y += z", L"y", "5", nullptr},
        {L"var w = y", L"w", "5", nullptr},
        {L"var q = nowhere", L"q", "", "ERROR: variable:'nowhere' does not exist"},
        {L"var n += 1", L"n", "", "variables are not numbers"},
        {L"var y += nowhere", L"y", "5", nullptr},
        {L"var s = 'two words'", L"s", "two words", nullptr},
        {L"var s += 'more'", L"s", "two wordsmore", nullptr},
        {L"var s -= 'more'", L"s", "two wordsmore", "calculation:'-=' DOES NOT EXIST FOR STRINGS"},
        {L"var s += 1", L"s", "two wordsmore", "variables are not numbers"},
        {L"var lone = '", L"lone", "", nullptr},
        {L"var s = 'two' 'parts'", L"s", "two' 'parts", nullptr}, // a text runs to the end of the line
        {L"var w = y + 1", L"w", "5", "line skipped: var name op value [bound]"}, // no expressions
        {L"var empty = ''", L"empty", "", nullptr},
        {L"var big = 2147483647", L"big", "2147483647", nullptr},
        {L"var big += 1", L"big", "-2147483648", nullptr},
        {L"var big /= -1", L"big", "-2147483648", nullptr},
        {L"var big *= 2", L"big", "0", nullptr},
        {L"var r = random 0", L"r", "", "ERROR: random bound 0"},
        {L"var r = random x", L"r", "", nullptr},
    };
    // Values are checked after each line. Log messages are checked once at the end against the
    // whole accumulated log, so a message only has to appear somewhere in it.
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(value(c.name), c.expected) << qle::NHelper::ws2s(c.line);
    }
    const std::string text = log();
    for (const Case& c : cases) {
        if (c.logged) {
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.logged;
        }
    }
}

// random N draws from 0 to N-1. So random 32768 stays within 0..32767, and 10 plus random 6 stays
// within 10..15.
TEST_F(Variables, RandomDrawsStayInRangeAndDifferWithinOneSecond) {
    start(L"");
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        run(L"var r = random 32768");
        const std::wstring r = vars().variables[L"r"];
        int32_t n = -1;
        ASSERT_TRUE(qle::NHelper::toInt(r, n));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 32767);
        seen.insert(r);
        run(L"var d = 10");
        run(L"var d += random 6");
        ASSERT_TRUE(qle::NHelper::toInt(vars().variables[L"d"], n));
        EXPECT_GE(n, 10);
        EXPECT_LE(n, 15);
    }
    // All twenty iterations run in far less than a second, so more than ten distinct values shows
    // that consecutive draws differ without waiting for the clock to move.
    EXPECT_GT(seen.size(), 10u); // draws within the same second are not all equal
}

// With false as the second argument to start, a var line must leave the store without x.
TEST_F(Variables, EditModeLeavesVariablesAlone) {
    start(L"", false);
    run(L"var x = 5");
    EXPECT_EQ(value(L"x"), "<unset>");
}

TEST_F(Variables, ConditionsJumpToTheirTargetsOrReadOn) {
    makeGame();
    script("other.txt", "skipped\nbookmark start\nin_other\n");
    // Line 1 and 2 are the targets; reading positions are checked through readlineno.
    const std::wstring text = L"bookmark yes\nbookmark no\nwait\n";
    start(text);
    vars().variables = {{L"a", L"5"}, {L"s", L"abc"}, {L"t", L"abc"}};
    struct Case {
        const wchar_t* line;
        int line_after; // 1 = yes, 2 = no, 0 = stayed
        const char* logged;
    };
    const Case cases[] = {
        {L"if a == 5 here yes", 1, nullptr},
        {L"if a != 5 here yes", 0, nullptr},
        {L"if a >= 5 here yes", 1, nullptr},
        {L"if a > 4 here yes", 1, nullptr},
        {L"if a <= 5 here yes", 1, nullptr},
        {L"if a < 5 here yes", 0, nullptr},
        {L"if a < 6 here yes", 1, nullptr},
        {L"if a == 10 here yes : here no", 2, nullptr},
        // An else part without its target: the condition still holds or not, only the else part is ignored.
        {L"if a == 10 here yes : here", 0, "else target incomplete"},
        {L"if a == 10 here yes :", 0, "else target incomplete"},
        {L"if a == 5 here yes :", 1, nullptr},
        {L"if s == 'abc' here yes", 1, nullptr},
        {L"if s == t here yes", 1, nullptr},
        {L"if s != 'abd' here yes", 1, nullptr},
        {L"if s > 'abc' here yes : here no", 0, "string comparison only valid for '==', '!='"},
        {L"if a =~ 5 here yes : here no", 0, "condition:'=~' DOES NOT EXIST"},
        {L"if unset != 1 here yes", 1, nullptr},
        {L"if unset == 1 here yes : here no", 2, nullptr},
        {L"if a == unset here yes : here no", 2, nullptr},
        {L"if a == 5 here missing", 0, "BOOKMARK:missing DOES NOT EXIST"},
    };
    // Each case starts from the same position and state, so one case's jump cannot shift where the
    // next one is read from.
    for (const Case& c : cases) {
        main()->ResetToLine(1);
        main()->readlineno = 0;
        main()->setState(qle::PARSE_CONT);
        run(c.line);
        EXPECT_EQ(main()->readlineno, c.line_after) << qle::NHelper::ws2s(c.line);
    }
    // The target "other.txt start" names another script and a bookmark in it instead of here.
    main()->setState(qle::PARSE_CONT);
    run(L"if a == 5 other.txt start");
    EXPECT_EQ(main()->scriptName, L"other.txt");
    EXPECT_EQ(main()->readlineno, 2);
    const std::string logText = log();
    for (const Case& c : cases) {
        if (c.logged) {
            EXPECT_NE(logText.find(c.logged), std::string::npos) << c.logged;
        }
    }
}

// A script of 30,000 false conditions followed by a wait. Every condition must read on to the next
// line inside one loop, not by nesting a call per line.
TEST_F(Variables, LongChainOfFalseConditionsReadsOnWithoutNesting) {
    std::wstring text;
    const int lines = 30000;
    for (int i = 0; i < lines; ++i)
        text += L"if a == 1 here nowhere\n";
    text += L"wait\nnot_reached\n";
    start(text);
    // The check below counts 30,000 identical log lines, so every repeat has to be kept.
    qle::DebugLog::keepEveryMessageForTesting(); // the same line 30,000 times is counted below
    vars().variables[L"a"] = L"0";
    // A read is cut at its time budget and goes on in the next frame, as the frame's parser step does.
    main()->ReadScript(-1);
    for (int frame = 0; frame < 1000 && main()->getState() == qle::PARSE_CONT; ++frame)
        main()->ReadScript(-1);
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN);
    EXPECT_EQ(main()->readlineno, lines + 1); // stopped at the wait after every condition was read once
    const std::string logText = log();
    EXPECT_EQ(count(logText, "condition false: continue cur script"), static_cast<size_t>(lines));
}

TEST_F(Variables, FalseConditionRunForATriggerResumesTheWaitingScript) {
    start(L"wait\nafter_wait\nwait\n");
    main()->ReadScript(-1);
    ASSERT_EQ(main()->getState(), qle::PARSE_FIN);
    run(L"if a == 1 here nowhere");
    EXPECT_EQ(main()->readlineno, 3);
    EXPECT_NE(log().find("COMMAND:'after_wait' script-name:main.txt curline:2"), std::string::npos);
}

// Only one reference is replaced per call: the first one whose name is set. Unset or malformed
// references stay as written. For example, "{{y}}-{{n}}" becomes "Y-{{n}}" even though n is set.
TEST_F(Variables, ExpansionReplacesTheFirstResolvableReferenceOnly) {
    makeGame();
    start(L"");
    vars().variables = {{L"room", L"bg_room.png"}, {L"y", L"Y"}, {L"x", L"{{y}}"}, {L"n", L"7"}};
    // saveSlotPage 1 reads as vn_slotPageNum "2".
    vars().saveSlotPage = 1;
    struct Case {
        const wchar_t* token;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"{{room}}", L"bg_room.png"},
        {L"{{unset}}", L"{{unset}}"},
        {L"a{{unset}}b{{y}}c", L"a{{unset}}bYc"},
        {L"{{y}}-{{n}}", L"Y-{{n}}"},
        {L"{{x}}", L"{{y}}"}, // a value is not expanded again
        {L"{{}}", L"{{}}"},
        {L"{{y", L"{{y"},
        {L"page{{vn_slotPageNum}}", L"page2"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qle::CmdHandlers::ExpandVariables(qle::currentGame(), c.token), c.expected)
            << qle::NHelper::ws2s(c.token);
}

// vn_saveinfoN reads slot page × vn_slotsPerPage + N. With page 1 and 3 per page, vn_saveinfo1 is
// slot 4, the saveslot4.xml written here. vn_saveinfo2 is slot 5, which has no file and reads "".
TEST_F(Variables, ComputedNamesReadSaveSlotsAndScriptVariables) {
    makeGame();
    qltest::writeFile(
        m_dir / "SaveData/saveslot4.xml",
        "<?xml version=\"1.0\"?>\n<Info saveDate=\"26-12-13-02:00:00\" saveCurText=\"Hello there\" />"
        "<Parsers />\n");
    start(L"");
    using qle::CmdHandlers::getVariableValue;
    // The text returned for any name that cannot be resolved, including a non-numeric slot such as
    // vn_saveinfoX.
    const std::wstring missing = L"_VALUE_DOES_NOT_EXIST";
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_saveinfo1"), missing); // no page size yet
    vars().variables[L"vn_slotsPerPage"] = L"3";
    vars().saveSlotPage = 1;
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_saveinfo1"), L"26-12-13-02:00:00");
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_saveinfoStr1"), L"Hello there");
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_saveinfo2"), L""); // no such slot file
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_saveinfoX"), missing);
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"vn_slotPageNum"), L"2");
    vars().variables[L"_who"] = L"store";
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"_who"), L"store");
    // A called part's bookmark variable shadows the store while it runs.
    vars().gameMode = true;
    qle::currentGame().MainParser()->setState(qle::PARSE_FIN);
    // The called parser is pushed above a finished main parser. Its bookmark line "part _who"
    // binds _who to the pushed value, and 'mina' loses its quotes on the way.
    auto called = std::make_shared<qle::Parser>(qle::currentGame(), L"lib.txt", L"bookmark part _who\nwait\n",
                                                qle::CALLED_SCRIPT);
    stack().push(called);
    called->GotoBookmark(L"part");
    called->PushScriptVarNames({L"'mina'"});
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"_who"), L"mina");
    EXPECT_EQ(getVariableValue(qle::currentGame(), L"nothing"), missing);
}

// global0.xml starts out holding a read tracker and *old. Star-prefixed names are written there on
// assignment, while plain names are not. Rewriting the file must keep the tracker's lines
// attribute intact.
TEST_F(Variables, GlobalVariablesGoToGlobal0AndKeepTheReadTracker) {
    makeGame();
    qltest::writeFile(
        m_dir / "SaveData/global0.xml",
        "<?xml version=\"1.0\"?>\n<ReadTracker><script name=\"main.txt\" lines=\"1 2 3\" />"
        "</ReadTracker>\n<GlobalVars><var var_name=\"*old\" var_val=\"kept\" /></GlobalVars>\n");
    start(L"");
    EXPECT_EQ(value(L"*old"), "kept"); // read when the novel state was made
    run(L"var * = 1");                 // a lone star is no global name
    // No entry with var_name="*" may appear in the file after the lone-star assignment.
    EXPECT_EQ(qltest::readFile(m_dir / "SaveData/global0.xml").find("var_name=\"*\""), std::string::npos);
    run(L"var *score = 10");
    run(L"var local = 3");
    run(L"var *score += nowhere"); // refused: no write of an unchanged value is needed, none must break
    const std::string file = qltest::readFile(m_dir / "SaveData/global0.xml");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(file.c_str()));
    EXPECT_STREQ(doc.child("ReadTracker").child("script").attribute("lines").as_string(), "1 2 3");
    EXPECT_STREQ(doc.child("GlobalVars")
                     .find_child_by_attribute("var", "var_name", "*score")
                     .attribute("var_val")
                     .as_string(),
                 "10");
    EXPECT_STREQ(doc.child("GlobalVars")
                     .find_child_by_attribute("var", "var_name", "*old")
                     .attribute("var_val")
                     .as_string(),
                 "kept");
    EXPECT_FALSE(doc.child("GlobalVars").find_child_by_attribute("var", "var_name", "local"));

    // The next play starts with them.
    qle::currentGame().SetParserStack(nullptr);
    qle::currentGame().ClearNovelStates();
    start(L"");
    EXPECT_EQ(value(L"*score"), "10");
    EXPECT_EQ(value(L"local"), "<unset>");
}
