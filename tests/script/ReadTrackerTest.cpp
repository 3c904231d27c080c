/*
 * Checks the main parser's record of read line ranges. ReadScript grows the ranges and ends skip
 * mode on a line outside them. SaveCurReadlineTracker and LoadCurReadlineTracker round-trip the
 * ranges through SaveData/global0.xml, which GlobalData also uses for the global variables. A
 * broken file is set aside as global0.xml.bad, a failed write returns false, and a parser outside
 * application usage records nothing.
 */
#include <string>

#include "ScriptFixture.h"
#include "script/GlobalData.h"

using qltest::ScriptFixture;

namespace {
const char* kTracker =
    "<?xml version=\"1.0\"?>\n<GlobalVars><var var_name=\"*seen\" var_val=\"1\" /></GlobalVars>\n"
    "<ReadTracker><Script name=\"main.txt\"><start-end start=\"1\" end=\"3\" />"
    "<start-end start=\"5\" end=\"9\" /></Script></ReadTracker>\n";
} // namespace

TEST_F(ScriptFixture, ReadLinesKeepSkippingAndNewLinesStopIt) {
    makeGame();
    qltest::writeFile(m_dir / "SaveData/global0.xml", kTracker);
    start(L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    vars().sysTextSkipMethod = 1;
    vars().textReadMethod = qle::ReadMethod::skip;
    main()->ResetToLine(5);
    main()->ReadScript(5); // inside 5-9: read before
    EXPECT_EQ(vars().textReadMethod, qle::ReadMethod::skip);
    main()->ResetToLine(4);
    main()->ReadScript(4); // right after 1-3: a new line
    EXPECT_EQ(vars().textReadMethod, qle::ReadMethod::manual);
    EXPECT_EQ(main()->readTracker, (std::map<int, int>{{1, 4}, {5, 9}}));

    // Clearing between save and load shows that the ranges come back from the file, not from
    // memory.
    ASSERT_TRUE(main()->SaveCurReadlineTracker());
    main()->readTracker.clear();
    ASSERT_TRUE(main()->LoadCurReadlineTracker());
    EXPECT_EQ(main()->readTracker, (std::map<int, int>{{1, 4}, {5, 9}}));
    EXPECT_NE(log().find("disabling skip"), std::string::npos);
}

// The tracker and the global variables share global0.xml: writing either keeps the other.
TEST_F(ScriptFixture, TrackerAndGlobalVariablesSurviveEachOthersWrites) {
    makeGame();
    qltest::writeFile(m_dir / "SaveData/global0.xml", kTracker);
    start(L"a\nb\n");
    // Reading -1 adds no range here, as the seeded {1,3},{5,9} read back at the end shows.
    main()->ReadScript(-1);
    ASSERT_TRUE(main()->SaveCurReadlineTracker());

    pugi::xml_document doc;
    ASSERT_TRUE(qle::GlobalData::load(doc));
    // The tracker save left the seeded GlobalVars section in place.
    EXPECT_STREQ(doc.child("GlobalVars").child("var").attribute("var_name").as_string(), "*seen");
    doc.remove_child("GlobalVars");
    doc.append_child("GlobalVars").append_child("var").append_attribute("var_name") = "*other";
    // The GlobalVars section is replaced and saved through GlobalData; the tracker section must
    // come through that write unchanged.
    ASSERT_TRUE(qle::GlobalData::save(doc));

    main()->readTracker.clear();
    ASSERT_TRUE(main()->LoadCurReadlineTracker());
    EXPECT_EQ(main()->readTracker, (std::map<int, int>{{1, 3}, {5, 9}}));
}

TEST_F(ScriptFixture, UnreadableGlobalFileIsKeptAndMissingFolderCreated) {
    makeGame();
    start(L"a\n");
    main()->ReadScript(-1);
    // Saving creates the missing SaveData folder and the file.
    ASSERT_TRUE(main()->SaveCurReadlineTracker()); // SaveData/ does not exist yet
    EXPECT_TRUE(qltest::fs::exists(m_dir / "SaveData/global0.xml"));

    // A cut-off XML file that cannot be parsed.
    qltest::writeFile(m_dir / "SaveData/global0.xml", "<GlobalVars><var var_name=\"*x\"");
    // Saving still succeeds. The unreadable bytes are moved to global0.xml.bad unchanged, and a
    // new file with the tracker is written in their place.
    ASSERT_TRUE(main()->SaveCurReadlineTracker());
    EXPECT_EQ(qltest::readFile(m_dir / "SaveData/global0.xml.bad"), "<GlobalVars><var var_name=\"*x\"");
    pugi::xml_document doc;
    EXPECT_TRUE(qle::GlobalData::load(doc));
    EXPECT_TRUE(doc.child("ReadTracker").child("Script"));
}

TEST_F(ScriptFixture, FailedTrackerWriteIsReportedAsFailure) {
    makeGame();
    // A plain file named SaveData blocks the folder, so the write fails.
    qltest::writeFile(m_dir / "SaveData", "a file where the folder should be");
    start(L"a\n");
    main()->ReadScript(-1);
    EXPECT_FALSE(main()->SaveCurReadlineTracker());
    // The cause is the error (said once), each script left unsaved a warning.
    EXPECT_NE(log().find("[Saving] ERROR: your progress could not be saved in"), std::string::npos);
    EXPECT_NE(log().find("SaveCurReadlineTracker] WARNING: NOT SAVED"), std::string::npos);
}

TEST_F(ScriptFixture, OnlyTheMainParserOfAnApplicationTracksLines) {
    // With gameMode false the game is not an application, so no ranges are kept and saving returns
    // false.
    start(L"a\nb\n", false);
    main()->ReadScript(-1);
    EXPECT_TRUE(main()->readTracker.empty());
    EXPECT_FALSE(main()->SaveCurReadlineTracker());
}
