// qlpak build: the same files give the same package bytes (a shipped game must be reproducible), while no
// two different entries share a key stream (the cipher header still differs from file to file).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

qltest::ProcessResult qlpak(const fs::path& game, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {qltest::binPath("qlpak").string(), "--game", game.string(), "--quiet"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qltest::runProcess(argv, game, {}, 60000);
}

uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// Entry name -> its stored (encrypted) data, read from the local headers.
std::map<std::string, std::string> storedData(const std::string& zip) {
    std::map<std::string, std::string> entries;
    size_t at = 0;
    while (at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50) {
        const uint32_t flags = le(zip, at + 6, 2), size = le(zip, at + 18, 4);
        const uint32_t nameLength = le(zip, at + 26, 2), extraLength = le(zip, at + 28, 2);
        const size_t data = at + 30 + nameLength + extraLength;
        entries[zip.substr(at + 30, nameLength)] = zip.substr(data, size);
        at = data + size;
        if (flags & 8) // a data descriptor follows, with or without its signature
            at += at + 4 <= zip.size() && le(zip, at, 4) == 0x08074b50 ? 16 : 12;
    }
    return entries;
}

} // namespace

TEST(QlpakBuild, SameFilesGiveTheSameBytesAndDifferentFilesDifferentKeyStreams) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    const std::string shared(300, 'x');
    qltest::writeFile(game / "Scripts/a.txt", shared + "the first ending\n");
    qltest::writeFile(game / "Scripts/b.txt", shared + "the second ending\n");
    qltest::writeFile(game / "Scripts/c.txt", shared + "the first ending\n"); // a's content, another name
    qltest::writeFile(game / "Scripts/sub/d.txt", "");
    const qltest::ProcessResult first = qlpak(game, {"build", "Scripts"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string package = qltest::readFile(game / "Scripts.qlpak");

    // Other file times and another umask: not a byte changes.
    for (const auto& entry : fs::recursive_directory_iterator(game / "Scripts"))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(50000));
    const mode_t oldMask = umask(077);
    const qltest::ProcessResult second = qlpak(game, {"build", "Scripts"});
    umask(oldMask);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(package == qltest::readFile(game / "Scripts.qlpak")) << "two builds of the same files differ";
    const qltest::ProcessResult verify = qlpak(game, {"verify", (game / "Scripts.qlpak").string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;

    const std::map<std::string, std::string> data = storedData(package);
    ASSERT_EQ(data.size(), 4u);
    // The first 11 stored bytes are the cipher header encrypted with the password's keys alone: a header that
    // did not depend on the file would make them the same in every entry.
    const std::string a = data.at("Scripts/a.txt").substr(0, 11), b = data.at("Scripts/b.txt").substr(0, 11),
                      c = data.at("Scripts/c.txt").substr(0, 11);
    ASSERT_EQ(a.size(), 11u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
}
