/*
 * Checks the engine's exported package functions: getKey and fillKey hand out the password NStream
 * reads packages with, and compressQLPAK rewrites a package file in place with a transform that
 * applying twice undoes.
 */
#include <cwchar>

#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "quillane/Engine.h"
#include "resources/NStream.h"
#include "support/NHelper.h"

using namespace qle;
using namespace restest;

TEST(PackageExports, KeyMatchesTheReader) {
    GameFolder game;
    const std::wstring key = getKey();
    wchar_t buffer[32];
    std::wmemset(buffer, L'#', 32);
    // The buffer is filled with '#' first, so fillKey's 20 characters, its terminator and any
    // write beyond them can be told apart.
    EXPECT_EQ(fillKey(buffer), 20);
    EXPECT_EQ(std::wstring(buffer), key);
    EXPECT_EQ(buffer[21], L'#'); // nothing written past the terminator
    ASSERT_EQ(key.size(), 20u);
    EXPECT_EQ(getKey(), getKey()); // one lasting copy

    // A package encrypted with the handed-out key is what the engine reads.
    game.write("pack/Scripts/s.txt", "hello");
    zipPackage(game / "pack", "../Scripts.qlpak", {"Scripts"}, {}, NHelper::ws2s(key));
    std::wstring text;
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/s.txt", text));
    EXPECT_EQ(text, L"hello");
}

TEST(PackageExports, CompressTransformIsItsOwnInverse) {
    GameFolder game;
    game.write("pack/Images/a.bin", patternBytes(5000));
    zipPackage(game / "pack", "../Images.qlpak", {"Images"});
    const std::string original = qltest::readFile(game / "Images.qlpak");
    const std::wstring path = (game / "Images.qlpak").wstring();

    ASSERT_TRUE(compressQLPAK(path.c_str()));
    const std::string once = qltest::readFile(game / "Images.qlpak");
    ASSERT_EQ(once.size(), original.size());
    size_t changed = 0;
    // Complementing always changes a byte, so every changed byte must be the complement of the
    // original.
    for (size_t i = 0; i < once.size(); ++i) {
        if (once[i] != original[i]) {
            ++changed;
            EXPECT_EQ(static_cast<char>(~original[i]), once[i]) << i;
        }
    }
    // Every step-th byte from the first is complemented, nothing else.
    EXPECT_GT(changed, once.size() / 16);
    // Every k-th byte changed gives about size / k changes, so these bounds ask for a step between
    // roughly 2 and 16 without fixing it.
    EXPECT_LT(changed, once.size() / 2);
    EXPECT_NE(once[0], original[0]);
    NStream stream;
    EXPECT_FALSE(stream.open(L"Images/a.bin")); // the reader does not undo it

    ASSERT_TRUE(compressQLPAK(path.c_str()));
    EXPECT_EQ(qltest::readFile(game / "Images.qlpak"), original);
    EXPECT_TRUE(stream.open(L"Images/a.bin"));
}

TEST(PackageExports, CompressEdgeFiles) {
    GameFolder game;
    game.write("empty.bin", "");
    EXPECT_TRUE(compressQLPAK((game / "empty.bin").wstring().c_str()));
    EXPECT_EQ(fs::file_size(game / "empty.bin"), 0u);

    // A missing file fails and is not created; a null path fails too.
    EXPECT_FALSE(compressQLPAK((game / "missing.bin").wstring().c_str()));
    EXPECT_FALSE(fs::exists(game / "missing.bin"));
    EXPECT_FALSE(compressQLPAK(nullptr));
}
