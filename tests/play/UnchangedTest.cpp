// A game that uses none of keyboard focus, the gamepad or self-voicing looks and logs exactly as it did
// before they were built: a play of the demo recorded by the engine of that time is replayed, and every
// wait's frame must have the recorded hash and debug.txt must be the replay log that engine wrote
// (data/unchanged/, which keeps the demo's scripts of that time).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(QUILLANE_SOURCE_DIR) / "tests/play/data/unchanged";

// The log without its start time, with addresses written 0x? and without blank lines. Messages of the
// libraries ("<<FFmpeg>>" ...) come from their own threads, so their place among the engine's lines varies:
// they are compared as a sorted list after the engine's lines.
std::string comparable(const std::string& log) {
    std::istringstream in(std::regex_replace(log, std::regex("0x[0-9a-f]+"), "0x?"));
    std::string line, engine;
    std::vector<std::string> libraries;
    std::getline(in, line); // the start time
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("<<", 0) == 0)
            libraries.push_back(line);
        else
            engine += line + "\n";
    }
    std::sort(libraries.begin(), libraries.end());
    for (const std::string& l : libraries)
        engine += l + "\n";
    return engine;
}

TEST(Unchanged, TheDemoShowsAndLogsWhatItDidBeforeFocusGamepadAndSelfVoicing) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "demo";
    const qltest::ProcessResult prepared = qltest::runProcess(
        {"/bin/bash", (fs::path(QUILLANE_SOURCE_DIR) / "examples/demo/prepare.sh").string(), game.string()},
        tmp.path());
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    // The demo's scripts as they were when it was recorded (data/unchanged/Scripts): they declare no
    // character, so they also show that a game without speaker lines plays as it did before them.
    fs::copy(kData / "Scripts", game / "Scripts",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    const qltest::ProcessResult r = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--replay", (kData / "demo.qlrec").string(), "--speed", "max"},
        game, {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=nodevice"}, 120000);
    ASSERT_FALSE(r.timedOut);
    // Exit 0: every wait was reached where it was recorded, with the frame hash the old engine drew there.
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::string log = qltest::readFile(game / "debug.txt");
    if (log.find("frames are not compared by hash") != std::string::npos)
        GTEST_SKIP() << "another OpenGL renderer than the recording's: its pixels and log lines differ";
    const std::string expected = comparable(qltest::readFile(kData / "demo-replay.log"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(comparable(log) == expected)
        << "debug.txt differs from the log before (data/unchanged/README.md says how to renew it):\n"
        << comparable(log);
}

} // namespace
