// A launcher that sits in its game's folder (as a shipped game's does) plays that game when started from
// anywhere else; started in a game folder, it plays that one, as always.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A game whose only script has an unknown command on line 2, which --check reports with the game's name.
void makeGame(const fs::path& dir, const std::string& title) {
    qltest::writeFile(
        dir / "Config/Config.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"" + title +
            "\" InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "/></Tessary>\n");
    qltest::writeFile(dir / "Scripts/start.txt", "// " + title + "\nfrobnicate" + title + "\n");
}

// qlplay copied into dir (the engine and its plug-ins linked beside it: the loader and the plug-in lookup
// follow the links, while /proc/self/exe names the copy).
fs::path installLauncher(const fs::path& dir) {
    fs::copy_file(qltest::binPath("qlplay"), dir / "qlplay");
    for (const char* library : {"libEngine.so", "libQuillanePackageReader.so", "libQuillaneMovieDecoder.so"})
        fs::create_symlink(qltest::binPath(library), dir / library);
    return dir / "qlplay";
}

} // namespace

TEST(OwnFolder, LauncherInAGameFolderPlaysItFromAnywhereButTheGameWhereItIsStartedWins) {
    qltest::TempDir tmp;
    makeGame(tmp / "Own Game", "Own");
    makeGame(tmp / "elsewhere", "Here");
    fs::create_directories(tmp / "not a game");
    const fs::path launcher = installLauncher(tmp / "Own Game");

    const qltest::ProcessResult fromOutside =
        qltest::runProcess({launcher.string(), "--check"}, tmp / "not a game");
    EXPECT_EQ(fromOutside.exitCode, 1) << fromOutside.err;
    EXPECT_NE(fromOutside.out.find("Scripts/start.txt:2: error"), std::string::npos) << fromOutside.out;
    EXPECT_NE(fromOutside.out.find("frobnicateOwn"), std::string::npos) << fromOutside.out;

    const qltest::ProcessResult inGame =
        qltest::runProcess({launcher.string(), "--check"}, tmp / "elsewhere");
    EXPECT_NE(inGame.out.find("frobnicateHere"), std::string::npos) << inGame.out;
    EXPECT_EQ(inGame.out.find("frobnicateOwn"), std::string::npos) << inGame.out;

    const qltest::ProcessResult named = qltest::runProcess(
        {launcher.string(), "--check", "--game", (tmp / "elsewhere").string()}, tmp / "not a game");
    EXPECT_NE(named.out.find("frobnicateHere"), std::string::npos) << named.out;
}
