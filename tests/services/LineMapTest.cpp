// The line-keyed value history: which key a value lands under in edit and game mode, and what trimming
// and cutting keep. The keys come from the running novel state and main parser.
#include <gtest/gtest.h>

#include "host/Games.h"
#include "TestSupport.h"
#include "host/Wiring.h"
#include "services/LineMap.h"
#include "script/NParser.h"
#include "services/Game.h"

namespace {

using qle::LineMap;

class LineMapTest : public ::testing::Test {
protected:
    void start(bool gameMode, bool withParser) {
        if (withParser)
            qle::currentGame().SetParserStack(
                std::make_unique<qle::NParser>(qle::currentGame(), L"s.txt", L"1\n2\n3\n"));
        qle::startNovelState(gameMode);
    }
    void setMainLine(int line) { qle::currentGame().MainParser()->readlineno = line; }
    static std::vector<int> keys(const LineMap<int>& map) {
        std::vector<int> out;
        for (const auto& entry : map)
            out.push_back(entry.first);
        return out;
    }
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd{m_dir.path()};
};

TEST_F(LineMapTest, EditModeKeysByTheMainLineAndTrimKeepsTheCurrentLine) {
    start(false, true);
    LineMap<int> map(-1);
    EXPECT_EQ(map.current(), -1);
    EXPECT_EQ(map.firstLine(), -1);
    for (const auto& [line, value] : {std::pair{3, 30}, {7, 70}, {7, 71}, {9, 90}}) {
        setMainLine(line);
        ASSERT_NE(map.set(value, true), nullptr);
    }
    EXPECT_EQ(keys(map), (std::vector<int>{3, 7, 9}));
    EXPECT_EQ(map.current(), 90);

    setMainLine(7); // the editor moved back
    EXPECT_EQ(map.currentAtLine(), 71) << "reading the value at a line erases nothing";
    EXPECT_EQ(keys(map), (std::vector<int>{3, 7, 9}));
    map.trim();
    EXPECT_EQ(map.current(), 71) << "the entry of line 7 itself stays";
    EXPECT_EQ(keys(map), (std::vector<int>{3, 7}));
    setMainLine(2);
    EXPECT_EQ(map.currentAtLine(), -1) << "before the first entry the default is in force";

    map.eraseFrom(3);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.current(), -1);
}

TEST_F(LineMapTest, EditModeWithoutMainParserStoresNothing) {
    start(false, false);
    LineMap<int> map;
    EXPECT_EQ(map.set(5, false), nullptr);
    EXPECT_TRUE(map.empty());
}

TEST_F(LineMapTest, GameModeKeysGrowFromTheLineGameModeStartedAt) {
    start(true, true);
    qle::currentGame().SysVars()->gameModeLine = 20;
    setMainLine(2); // ignored in game mode
    LineMap<int> map;
    map.set(1, true);  // empty: gameModeLine + 1
    map.set(2, true);  // last key + 1
    map.set(3, false); // gameModeLine + 1 again, replacing the first value
    EXPECT_EQ(keys(map), (std::vector<int>{21, 22}));
    EXPECT_EQ(map.current(), 2);
    map.trim(); // no effect in game mode
    EXPECT_EQ(keys(map), (std::vector<int>{21, 22}));
    EXPECT_EQ(map.map().at(21), 3);
}

// A play-through from line 40 of an entity last changed in edit mode at line 5: its new values must sit
// above line 40, or the return to edit mode at line 40 would keep them.
TEST_F(LineMapTest, GameModeKeysStayAboveThePlayThroughsStartLine) {
    start(false, true);
    setMainLine(5);
    LineMap<int> map(-1);
    map.set(1, true); // edit mode: key 5
    qle::currentGame().SysVars()->gameMode = true;
    qle::currentGame().SysVars()->gameModeLine = 40;
    map.set(2, true);
    EXPECT_EQ(keys(map), (std::vector<int>{5, 41}));
    qle::currentGame().SysVars()->gameMode = false;
    setMainLine(40);
    EXPECT_EQ(map.currentAtLine(), 1);
    map.trim();
    EXPECT_EQ(keys(map), (std::vector<int>{5}));
}

} // namespace
