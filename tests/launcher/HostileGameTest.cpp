// Broken games an author or a player may hand the engine: each is reported with a clear error and never
// taken for a game that was played to its end, and no engine file is read past its limits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

void makeGame(const fs::path& dir) {
    qltest::writeFile(
        dir / "Config/Config.xml",
        "<?xml version=\"1.0\"?>\n<Tessary><Settings NovelTitle=\"Broken\" InitialScript=\"start.txt\" "
        "Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" /><GameSettings /></Tessary>\n");
}

qltest::ProcessResult autoplay(const fs::path& game) {
    return qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--game", game.string(), "--autoplay", "--max-seconds", "20"},
        game, {}, 60000);
}

struct BrokenGame {
    const char* name;
    void (*make)(const fs::path& game);
    const char* logged; // in debug.txt
};

const BrokenGame kBroken[] = {
    {"MissingInitialScript", [](const fs::path&) {}, "the initial script 'Scripts/start.txt' is missing"},
    // A script that is a link to a device: read without a limit, it never ends.
    {"ScriptIsADevice",
     [](const fs::path& g) {
         fs::create_directories(g / "Scripts");
         fs::create_symlink("/dev/zero", g / "Scripts/start.txt");
     },
     "Scripts/start.txt: not a regular file"},
    {"ScriptIsAPipe",
     [](const fs::path& g) {
         fs::create_directories(g / "Scripts");
         ::mkfifo((g / "Scripts/start.txt").c_str(), 0600);
     },
     "Scripts/start.txt: not a regular file"},
};

class BrokenGames : public ::testing::TestWithParam<BrokenGame> {};

TEST_P(BrokenGames, AreReportedAndFailTheAutoplayRun) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game);
    GetParam().make(game);
    const qltest::ProcessResult r = autoplay(game);
    ASSERT_FALSE(r.timedOut) << "the engine hung on the broken game";
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const std::string log = qltest::readFile(game / "debug.txt");
    EXPECT_NE(log.find("the initial script 'Scripts/start.txt' is missing, empty or unreadable"),
              std::string::npos);
    if (std::string(GetParam().logged) != "the initial script 'Scripts/start.txt' is missing") {
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << GetParam().logged;
    }
}

INSTANTIATE_TEST_SUITE_P(Initial, BrokenGames, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenGame>& p) {
                             return std::string(p.param.name);
                         });

// Engine files in the wrong shape: a directory where a file belongs, a document nested without end, and
// duplicate global variable lists. The game still starts, says what is wrong, and keeps no stale value.
TEST(HostileFiles, DirectoriesDeepNestingAndDuplicateGlobalsAreHandled) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game);
    qltest::writeFile(game / "Scripts/start.txt", "var *count += 1\n");
    std::string deep = "<GlobalVars><var var_name=\"*count\" var_val=\"4\"/></GlobalVars><x>";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    deep += "</x>";
    qltest::writeFile(game / "SaveData/global0.xml", deep);
    const qltest::ProcessResult deepRun = autoplay(game);
    ASSERT_FALSE(deepRun.timedOut);
    const std::string deepLog = qltest::readFile(game / "debug.txt");
    EXPECT_NE(deepLog.find("nested deeper than 64 elements"), std::string::npos);
    // The refused file is kept aside and replaced by one the engine can read again.
    EXPECT_TRUE(fs::exists(game / "SaveData/global0.xml.bad"));
    EXPECT_LT(fs::file_size(game / "SaveData/global0.xml"), 4096u);

    // Two lists, the later one newer: the reader takes it, the writer leaves one list.
    qltest::writeFile(game / "SaveData/global0.xml",
                      "<GlobalVars><var var_name=\"*count\" var_val=\"1\"/></GlobalVars>"
                      "<GlobalVars><var var_name=\"*count\" var_val=\"7\"/></GlobalVars>");
    autoplay(game);
    const std::string merged = qltest::readFile(game / "SaveData/global0.xml");
    EXPECT_NE(merged.find("var_val=\"8\""), std::string::npos) << merged;
    EXPECT_EQ(merged.find("GlobalVars", merged.find("GlobalVars") + 20), merged.rfind("GlobalVars"))
        << merged;

    // A directory where global0.xml belongs: reported, not replaced.
    fs::remove(game / "SaveData/global0.xml");
    fs::create_directories(game / "SaveData/global0.xml");
    autoplay(game);
    EXPECT_TRUE(fs::is_directory(game / "SaveData/global0.xml"));
    EXPECT_NE(qltest::readFile(game / "debug.txt").find("is not a regular file"), std::string::npos);
}

} // namespace

// A game folder shipped with the engine but without its plug-ins: a movie, and music and a voice in MP3, are
// reported with the reason, the script goes on, and nothing else needs them (a game without packages never
// looks for the package reader).
TEST(HostileFiles, MediaWithoutTheDecoderPluginIsReportedAndTheScriptGoesOn) {
    qltest::TempDir tmp;
    const fs::path bin = tmp / "bin";
    fs::create_directories(bin);
    for (const char* file : {"qlplay", "libEngine.so"})
        fs::copy_file(qltest::binPath(file), bin / file);
    const fs::path game = tmp / "game";
    makeGame(game);
    qltest::writeFile(game / "Movies/clip.mp4", "not looked at without a decoder");
    qltest::writeFile(game / "BGM/theme.mp3", std::string("ID3\x04") + std::string(100, '\0'));
    qltest::writeFile(game / "Voices/line.mp3", std::string("ID3\x04") + std::string(100, '\0'));
    qltest::writeFile(game / "Scripts/start.txt",
                      "bgm theme.mp3\nvoice v line.mp3\nmovie op clip.mp4 0 0 5 320 "
                      "240\n\"After the movie.\n");
    const qltest::ProcessResult r = qltest::runProcess(
        {(bin / "qlplay").string(), "--game", game.string(), "--autoplay", "--max-seconds", "20"}, game, {},
        60000);
    ASSERT_FALSE(r.timedOut) << "the engine hung";
    EXPECT_EQ(r.exitCode, 1) << "an ERROR fails the autoplay run: " << r.out << r.err;
    const std::string log = qltest::readFile(game / "debug.txt");
    EXPECT_NE(log.find("the movie decoder plug-in cannot be loaded"), std::string::npos) << log;
    for (const char* file : {"BGM/theme.mp3", "Voices/line.mp3"})
        EXPECT_NE(log.find(std::string("cannot play filepath:") + file +
                           " (the sound decoder plug-in cannot be loaded"),
                  std::string::npos)
            << file << " in:\n"
            << log;
    EXPECT_EQ(log.find("package reader plug-in"), std::string::npos) << log;
    EXPECT_NE((r.out + r.err).find("the script reached its end"), std::string::npos) << r.out << r.err;
}

// The package reader is a plug-in too, loaded when the first package file is found: a packaged game plays
// with it and, shipped without it, says why its files cannot be read.
TEST(HostileFiles, APackagedGameNeedsThePackageReaderPluginAndSaysSoWithoutIt) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game);
    qltest::writeFile(game / "Scripts/start.txt", "; read from the package\n");
    const qltest::ProcessResult built = qltest::runProcess(
        {qltest::binPath("qlpak").string(), "--quiet", "build", "Scripts"}, game, {}, 60000);
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    fs::remove_all(game / "Scripts");
    ASSERT_TRUE(fs::exists(game / "Scripts.qlpak"));

    const qltest::ProcessResult played = autoplay(game);
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE((played.out + played.err).find("the script reached its end"), std::string::npos) << played.err;

    const fs::path bin = tmp / "bin";
    fs::create_directories(bin);
    for (const char* file : {"qlplay", "libEngine.so"})
        fs::copy_file(qltest::binPath(file), bin / file);
    const qltest::ProcessResult r = qltest::runProcess(
        {(bin / "qlplay").string(), "--game", game.string(), "--autoplay", "--max-seconds", "20"}, game, {},
        60000);
    ASSERT_FALSE(r.timedOut) << "the engine hung";
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    const std::string log = qltest::readFile(game / "debug.txt");
    EXPECT_NE(log.find("the package reader plug-in cannot be loaded"), std::string::npos) << log;
}
