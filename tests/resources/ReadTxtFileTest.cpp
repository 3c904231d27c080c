/*
 * Tests of NStream::ReadTxtFile, which fills a wide string with a script's text, taken from the
 * game folder or from Scripts.qlpak, and returns whether it found usable text. Each test builds a
 * GameFolder as the current directory, writes loose files and packs others with zipPackage, then
 * compares the result. On failure it checks that the output string kept its earlier value and
 * reads what the debug log says.
 */
#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "resources/NStream.h"
#include "services/Game.h"
#include "support/GamePath.h"

using namespace qle;
using namespace restest;

namespace {
// The UTF-8 byte order mark. The cases expect it to survive as U+FEFF at the start of the text
// rather than be stripped.
const std::string kBom = "\xEF\xBB\xBF";
}

// The same scripts as loose files and inside Scripts.qlpak: the folder wins, and only loose files lose the
// carriage returns of CR LF line ends.
TEST(ReadTxtFile, FolderFirstAndLineEnds) {
    GameFolder game;
    game.write("pack/Scripts/both.txt", "from the package\r\n");
    game.write("pack/Scripts/crlf.txt", "one\r\ntwo\r\n");
    game.write("pack/Scripts/bom.txt", kBom + "first\r\n");
    game.write("pack/Scripts/emptyLoose.txt", "package fills in\n");
    game.write("pack/Scripts/empty.txt", "");
    game.write("pack/Scripts/\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE3\x81\x82\r\n");
    // Runs inside pack, so entry names start with Scripts/, and the archive lands in the game
    // folder beside the loose Scripts folder.
    zipPackage(game / "pack", "../Scripts.qlpak", {"Scripts"});
    game.write("Scripts/both.txt", "from the folder\r\n");
    game.write("Scripts/looseCr.txt", "a\rb\r\nc\r");
    // Worked case for the line-end rule: CR, CR LF, CR LF, x, CR, CR reads as CR, LF, LF, x, CR,
    // CR, because only a CR directly followed by LF is dropped.
    game.write("Scripts/crRuns.txt", "\r\r\n\r\nx\r\r");
    game.write("Scripts/looseBom.txt", kBom + "x\r\ny");
    game.write("Scripts/emptyLoose.txt", "");

    // Besides the line-end rules, the table shows three more rules: a backslash works as a
    // separator, letter case must match, and a file that is missing or exists only as an empty
    // package entry fails.
    const struct {
        const char* path;
        bool ok;
        std::wstring text;
    } cases[] = {
        {"Scripts/both.txt", true, L"from the folder\n"},
        {"Scripts\\both.txt", true, L"from the folder\n"},
        {"Scripts/crlf.txt", true, L"one\r\ntwo\r\n"}, // package: bytes as stored
        {"Scripts/looseCr.txt", true, L"a\rb\nc\r"},   // folder: only CR before LF goes
        {"Scripts/crRuns.txt", true, L"\r\n\nx\r\r"},
        {"Scripts/bom.txt", true, L"\uFEFFfirst\r\n"},           // BOM kept from the package
        {"Scripts/looseBom.txt", true, L"\uFEFFx\ny"},           // and from the folder
        {"Scripts/emptyLoose.txt", true, L"package fills in\n"}, // an empty loose file counts as missing
        {"Scripts/\xE6\x97\xA5\xE6\x9C\xAC.txt", true, L"\u3042\r\n"},
        {"Scripts/empty.txt", false, L""},
        {"Scripts/missing.txt", false, L""},
        {"Scripts/BOTH.txt", false, L""},
    };
    for (const auto& c : cases) {
        // Sentinel value: a failed read must leave the output exactly as it was, not cleared.
        std::wstring out = L"unchanged";
        EXPECT_EQ(NStream::ReadTxtFile(c.path, out), c.ok) << c.path;
        EXPECT_EQ(out, c.ok ? c.text : L"unchanged") << c.path;
    }
}

// From game/Dlls with GamePath::prefix set to ../, bare, ../-prefixed and backslash paths all
// reach the loose file, and the package is still found. The prefix is not restored here; the next
// GameFolder constructor clears it.
TEST(ReadTxtFile, PrefixFromDllsFolder) {
    GameFolder game;
    game.write("Scripts/loose.txt", "loose");
    game.write("pack/Scripts/packed.txt", "packed");
    zipPackage(game / "pack", "../Scripts.qlpak", {"Scripts"});
    fs::create_directories(game / "Dlls");
    qltest::ScopedCwd inDlls(game / "Dlls");
    GamePath::prefix = L"../";
    for (const char* path : {"Scripts/loose.txt", "../Scripts/loose.txt", "..\\Scripts\\loose.txt"}) {
        std::wstring out;
        EXPECT_TRUE(NStream::ReadTxtFile(path, out)) << path;
        EXPECT_EQ(out, L"loose");
    }
    for (const char* path : {"Scripts/packed.txt", "..\\Scripts\\packed.txt"}) {
        std::wstring out;
        EXPECT_TRUE(NStream::ReadTxtFile(path, out)) << path;
        EXPECT_EQ(out, L"packed");
    }
}

TEST(ReadTxtFile, UnreadableEntryLogsCheckFile) {
    GameFolder game;
    game.write("pack/Scripts/s.txt", "text");
    // The package is made with a password other than kPassword, so the entry exists but cannot be
    // read. The read fails, leaves out untouched, and logs an ERROR plus a WARNING naming the
    // script, the package and the entry.
    zipPackage(game / "pack", "../Scripts.qlpak", {"Scripts"}, {}, "NotTheRightPassword1");
    std::wstring out = L"unchanged";
    EXPECT_FALSE(NStream::ReadTxtFile("Scripts/s.txt", out));
    EXPECT_EQ(out, L"unchanged");
    const std::string log = game.log();
    EXPECT_NE(log.find("[NStream::ReadTxtFile] ERROR. CHECK FILE"), std::string::npos) << log;
    EXPECT_NE(log.find("[NStream::ReadTxtFile] WARNING. name:'Scripts/s.txt' package:'Scripts.qlpak' entry"),
              std::string::npos)
        << log;
}
