/*
 * Tests how script lines are split into tokens and joined again, and how numbers and colours are
 * checked, with warnings read back from the log. NumberTest points the log at a temporary working
 * directory. It installs LogTestGame with a parser, so each warning is tied to a script line. It
 * counts warnings by searching the whole debug.txt, so the counts add up over one test. Tests
 * raise LogTestGame::line between cases, because a failure warns only once per script line.
 */
#include <gtest/gtest.h>

#include <climits>

#include "LogTestGame.h"
#include "TestSupport.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

using namespace qle;
using qltest::LogTestGame;
using Tokens = std::vector<std::wstring>;

// Tab, CR, LF, vertical tab and form feed all separate tokens, while commas and quotes stay inside
// a token; an empty or all-blank line gives no tokens.
TEST(Tokenize, SplitsOnRunsOfWhiteSpaceOnly) {
    const struct {
        std::wstring line;
        Tokens tokens;
    } cases[] = {
        {L"  image \t bg1.png   0 \r", {L"image", L"bg1.png", L"0"}},
        {L"a,b c", {L"a,b", L"c"}},
        {L"\"hello\vworld\"\f\n", {L"\"hello", L"world\""}},
        {L"グー　チョキ", {L"グー　チョキ"}}, // the ideographic space is not a separator
        {L"", {}},
        {L" \t\r\n ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NHelper::tokenize(c.line), c.tokens) << NHelper::ws2s(c.line);
}

TEST(JoinTokens, OneSpaceBetweenNeighbours) {
    EXPECT_EQ(NHelper::joinTokens({}), L"");
    EXPECT_EQ(NHelper::joinTokens({L"a"}), L"a");
    EXPECT_EQ(NHelper::joinTokens({L"image", L"bg1.png", L"0"}), L"image bg1.png 0");
    // Tokenizing and then joining trims both ends and turns each run of white space into one
    // space, as "  x\t\ty " becomes "x y".
    EXPECT_EQ(NHelper::joinTokens(NHelper::tokenize(L"  x\t\ty ")), L"x y");
}

namespace {
// Number and colour checks warn through the log; these tests read the warnings back from debug.txt.
class NumberTest : public ::testing::Test {
protected:
    // The empty prefix, with the working directory set to m_dir, is what puts debug.txt where
    // warnings() reads it.
    void SetUp() override {
        GamePath::prefix = L"";
        LogTestGame::novelState = true;
        LogTestGame::hasParser = true;
        LogTestGame::install();
        DebugLog::keepEveryMessageForTesting(); // the same warning many times in a row is counted here
    }
    // Flushes first, so warnings still waiting in the log are in the file before it is read.
    int warnings() {
        DebugLog::flush();
        const std::string text = qltest::readFile(m_dir / "debug.txt");
        int n = 0;
        for (size_t at = text.find("WARNING. TOKEN NOT A NUMBER"); at != std::string::npos;
             at = text.find("WARNING. TOKEN NOT A NUMBER", at + 1))
            ++n;
        return n;
    }
    // m_dir is declared before m_cwd, so the directory exists before the working directory moves
    // into it, and it is removed only after m_cwd has been destroyed.
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd{m_dir.path()};
};
} // namespace

TEST_F(NumberTest, IsNumberTable) {
    const struct {
        Tokens tokens;
        bool allowSign;
        bool expected;
    } cases[] = {
        {{L"0", L"42", L"007"}, false, true},
        {{L"-5"}, true, true},
        {{L"+5"}, true, true},
        {{L"-5"}, false, false},
        {{L"-"}, true, false},
        {{L"-"}, false, false},
        {{L"1.5"}, true, false},
        {{L"12a"}, true, false},
        {{L"٣"}, true, false}, // digits of other scripts are not decimal digits here
        {{L"2147483647", L"-2147483648"}, true, true},
        {{L"2147483648"}, true, false}, // passes the digit check but does not fit in 32 bits
        {{L"-2147483649"}, true, false},
        {{L"99999999999999999999999"}, true, false},
        {{L"1", L""}, true, false},
        {{}, true, true},
    };
    for (const auto& c : cases) {
        ++LogTestGame::line; // a fresh line each time, so every failure may warn
        EXPECT_EQ(NHelper::isNumber(c.tokens, c.allowSign), c.expected)
            << NHelper::ws2s(NHelper::joinTokens(c.tokens));
    }
    EXPECT_EQ(warnings(), 9); // every false case but the one with an empty token
}

TEST_F(NumberTest, WarnsOncePerScriptLine) {
    LogTestGame::line = 7;
    EXPECT_FALSE(NHelper::isNumber({L"x"}, true));
    EXPECT_FALSE(NHelper::isNumber({L"1", L"y", L"z"}, true));
    EXPECT_FALSE(NHelper::isNumber({L"-5"}, false));
    LogTestGame::line = 8;
    EXPECT_FALSE(NHelper::isNumber({L"x"}, true));
    EXPECT_EQ(warnings(), 2);
    LogTestGame::hasParser = false; // no script line to tell repeats apart: each failure warns
    EXPECT_FALSE(NHelper::isNumber({L"x"}, true));
    EXPECT_FALSE(NHelper::isNumber({L"x"}, true));
    EXPECT_EQ(warnings(), 4);
}

// 4294967296 is 2^32, a value that would wrap to 0 if it were truncated to 32 bits instead of
// refused.
TEST_F(NumberTest, ToIntConvertsOrRefusesWithoutThrowing) {
    const struct {
        std::wstring token;
        bool allowSign;
        bool ok;
        int32_t value;
    } cases[] = {
        {L"0", true, true, 0},
        {L"-17", true, true, -17},
        {L"+17", true, true, 17},
        {L"-17", false, false, 0},
        {L"2147483647", true, true, INT32_MAX},
        {L"-2147483648", true, true, INT32_MIN},
        {L"2147483648", true, false, 0},
        {L"4294967296", true, false, 0},
        {L"", true, false, 0},
        {L"1e3", true, false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = -99;
        EXPECT_EQ(NHelper::toInt(c.token, value, c.allowSign), c.ok) << NHelper::ws2s(c.token);
        EXPECT_EQ(value, c.ok ? c.value : -99) << "a refused token leaves the target alone";
    }
}

// "#12345G" yields its hex prefix 0x12345 split into bytes 0x01, 0x23, 0x45, which gives 1, 35,
// 69. Wrong token counts and malformed hex give zeros silently, and only the three-token form with
// a non-number warns.
TEST_F(NumberTest, ParseRGBTable) {
    using RGB = std::array<int, 3>;
    const struct {
        Tokens tokens;
        RGB rgb;
        int warns;
    } cases[] = {
        {{L"#FF8000"}, {255, 128, 0}, 0},
        {{L"#ff8000", L"ignored"}, {255, 128, 0}, 0},
        {{L"#12345G"}, {1, 35, 69}, 0}, // reads the valid prefix 0x12345
        {{L"#FF80"}, {0, 0, 0}, 0},
        {{L"10", L"20", L"30"}, {10, 20, 30}, 0},
        {{L"-10", L"300", L"+5"}, {-10, 300, 5}, 0}, // not clamped here
        {{L"10", L"20"}, {0, 0, 0}, 0},
        {{L"10", L"20", L"30", L"40"}, {0, 0, 0}, 0},
        {{L"10", L"x", L"30"}, {0, 0, 0}, 1},
        {{L"#1", L"2", L"3"}, {0, 0, 0}, 0},
        {{L""}, {0, 0, 0}, 0},
        {{}, {0, 0, 0}, 0},
    };
    int expectedWarnings = 0;
    // Each case gets a fresh script line, so its warnings are not merged with the case before it.
    for (const auto& c : cases) {
        ++LogTestGame::line;
        EXPECT_EQ(NHelper::parseRGB(c.tokens), c.rgb) << NHelper::ws2s(NHelper::joinTokens(c.tokens));
        expectedWarnings += c.warns;
    }
    EXPECT_EQ(warnings(), expectedWarnings);
}
