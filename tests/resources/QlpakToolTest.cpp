/*
 * Runs the qlpak command-line tool as a child process in a temporary game folder and checks its
 * exit codes, its messages and the packages it leaves. Exit code 0 means success, 1 a failed build
 * or verify, 2 an unknown command. Builds must leave no temporary file and keep the previous
 * package when they fail, and what they produce is read back through NStream, including with a
 * password taken from the environment.
 */
#include <zip.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "resources/NStream.h"

using namespace qle;
using namespace restest;

namespace {

// Starts the tool built with the tests, its arguments after its own path, with the game folder as
// working directory and env as extra NAME=value settings.
qltest::ProcessResult qlpak(const fs::path& game, const std::vector<std::string>& args,
                            const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {qltest::binPath("qlpak").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qltest::runProcess(argv, game, env);
}

// True if any file directly in dir has .tmp- in its name, the mark these tests look for after a
// build.
bool hasTemporaryFiles(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

} // namespace

// Every resource folder present becomes an encrypted, deflated package the engine reads; Config does not.
TEST(Qlpak, BuildsPackagesTheEngineReads) {
    GameFolder game;
    const std::string picture = patternBytes(40000);
    game.write("Images/ui/buttons/ok.png", picture);
    game.write("Images/bg.png", "background");
    game.write("Scripts/start.txt", "\xEF\xBB\xBF\"Hello\"\r\n");
    // The name is given as UTF-8 bytes and read back below with the same bytes, so entry names
    // keep non-ASCII letters.
    game.write("Scripts/\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE3\x81\x82"); // a UTF-8 entry name
    game.write("Config/Config.xml", "<Tessary/>");
    // An empty folder gets no package, and neither does Config.
    fs::create_directories(game / "Voices");

    const auto built = qlpak(game.path(), {"build"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("Images.qlpak: 2 entries"), std::string::npos) << built.out;
    EXPECT_NE(built.out.find("Scripts.qlpak: 2 entries"), std::string::npos) << built.out;
    EXPECT_FALSE(fs::exists(game / "Config.qlpak"));
    EXPECT_FALSE(fs::exists(game / "Voices.qlpak"));
    EXPECT_FALSE(hasTemporaryFiles(game.path()));
    EXPECT_EQ(entryMethod(game / "Images.qlpak", "Images/ui/buttons/ok.png"), ZIP_CM_DEFLATE);

    const auto listed = qlpak(game.path(), {"list", "Images.qlpak"});
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("deflate encrypted Images/ui/buttons/ok.png"), std::string::npos) << listed.out;
    EXPECT_EQ(qlpak(game.path(), {"verify", "Images.qlpak", "Scripts.qlpak"}).exitCode, 0);

    fs::remove_all(game / "Images");
    fs::remove_all(game / "Scripts");
    NStream stream;
    ASSERT_TRUE(stream.open(L"Images/ui/buttons/ok.png"));
    std::string read(static_cast<size_t>(stream.getSize()), '\0');
    EXPECT_EQ(stream.read(read.data(), stream.getSize()), stream.getSize());
    EXPECT_EQ(read, picture);
    std::wstring text;
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/start.txt", text));
    // ReadTxtFile keeps the byte order mark and the CRLF: the text comes back as written, only
    // widened.
    EXPECT_EQ(text, L"\uFEFF\"Hello\"\r\n");
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/\xE6\x97\xA5\xE6\x9C\xAC.txt", text));
    EXPECT_EQ(text, L"\u3042");
}

TEST(Qlpak, VerifyReportsBadEntries) {
    GameFolder game;
    game.write("Images/a.png", patternBytes(3000));
    zipPackage(game.path(), "Other.qlpak", {"Images"}, {}, "SomeOtherPassword123");
    // Plain.qlpak comes from the system zip without a password, so verify must report its entry as
    // not encrypted.
    run(game.path(), {"/usr/bin/zip", "-q", "-r", "Plain.qlpak", "Images"});

    const auto wrong = qlpak(game.path(), {"verify", "Other.qlpak"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("Other.qlpak: Images/a.png: "), std::string::npos) << wrong.err;
    const auto plain = qlpak(game.path(), {"verify", "Plain.qlpak"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("Images/a.png: not encrypted"), std::string::npos) << plain.err;
    EXPECT_EQ(qlpak(game.path(), {"verify", "Missing.qlpak"}).exitCode, 1);
    // Config is never packed, so naming it is an error.
    EXPECT_EQ(qlpak(game.path(), {"build", "Config"}).exitCode, 1);
    EXPECT_EQ(qlpak(game.path(), {"frobnicate"}).exitCode, 2);
}

// A build that fails leaves the package in place untouched and no temporary file behind.
TEST(Qlpak, FailedBuildKeepsThePreviousPackage) {
    GameFolder game;
    game.write("Images/a.png", "first");
    ASSERT_EQ(qlpak(game.path(), {"--quiet", "build", "Images"}).exitCode, 0);
    const std::string before = qltest::readFile(game / "Images.qlpak");

    game.write("Images/a.png", "second");
    // Larger than the engine accepts; sparse, so it takes no disk space.
    game.write("Images/huge.bin", "");
    // 513 MiB is one MiB over the limit the error message names.
    ASSERT_EQ(truncate((game / "Images/huge.bin").c_str(), 513ll * 1024 * 1024), 0);
    const auto failed = qlpak(game.path(), {"--quiet", "build", "Images"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("larger than 512 MiB"), std::string::npos) << failed.err;
    EXPECT_EQ(qltest::readFile(game / "Images.qlpak"), before);
    EXPECT_FALSE(hasTemporaryFiles(game.path()));
}

TEST(Qlpak, UsesThePasswordFromTheEnvironment) {
    GameFolder game;
    game.write("Shaders/blur.frag", "void main() {}");
    const std::string setting = "QUILLANE_PACKAGE_PASSWORD=Env0Password0For0Qlp";
    // The setting reaches only the child's environment; this test process keeps the built-in
    // password until the setenv below.
    ASSERT_EQ(qlpak(game.path(), {"--quiet", "build"}, {setting}).exitCode, 0);
    fs::remove_all(game / "Shaders");
    EXPECT_EQ(qlpak(game.path(), {"verify", "Shaders.qlpak"}, {setting}).exitCode, 0);
    // Without the setting, verifying the same package fails with exit code 1.
    EXPECT_EQ(qlpak(game.path(), {"--quiet", "verify", "Shaders.qlpak"}).exitCode, 1);
    std::wstring text;
    EXPECT_FALSE(NStream::ReadTxtFile("Shaders/blur.frag", text));
    setenv("QUILLANE_PACKAGE_PASSWORD", "Env0Password0For0Qlp", 1);
    EXPECT_TRUE(NStream::ReadTxtFile("Shaders/blur.frag", text));
    unsetenv("QUILLANE_PACKAGE_PASSWORD");
}
