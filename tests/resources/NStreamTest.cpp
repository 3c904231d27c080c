/*
 * Tests the stream that reads game resources out of encrypted zip packages: each test fills a
 * temporary game folder, packs it with zipPackage, lzmaPackage or the qlpak tool, often deletes
 * the loose files so only the package can answer, then opens entries by resource path and checks
 * both the bytes and the game log. The parameterised suite repeats one read-back check per
 * compression method; the other tests cover path spellings, the read and seek contract decoders
 * rely on, damaged or oversized packages, wrong passwords, a package replaced on disk and the
 * password taken from the environment.
 */
#include <zip.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <SFML/Audio/OutputSoundFile.hpp>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include "ResourceFixture.h"
#include "resources/NStream.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

using namespace qle;
using namespace restest;

namespace {

// Reads 4096 bytes at a time up to the size the stream reports, stops on 0 or -1 and trims to what
// arrived, so a stream that ends early gives a shorter string rather than trailing zero bytes.
std::string readAll(NStream& stream) {
    std::string data(static_cast<size_t>(stream.getSize()), '\0');
    sf::Int64 got = 0;
    while (got < static_cast<sf::Int64>(data.size())) {
        const sf::Int64 n = stream.read(data.data() + got, 4096);
        if (n <= 0) break;
        got += n;
    }
    data.resize(static_cast<size_t>(got));
    return data;
}

// One way to build Images.qlpak: a label for test names, the zip method its entries must end up
// with, and the builder, given the game folder.
struct MethodCase {
    const char* name;
    int method;
    void (*build)(const fs::path& game);
};

// The options pass through to the archiver: -0 stores without compression and -Z bzip2 picks
// bzip2; the qlpak case expects deflate, the method QlpakToolTest also checks in the tool's
// packages.
const MethodCase kMethods[] = {
    {"stored", ZIP_CM_STORE, [](const fs::path& g) { zipPackage(g, "Images.qlpak", {"Images"}, {"-0"}); }},
    {"deflate", ZIP_CM_DEFLATE, [](const fs::path& g) { zipPackage(g, "Images.qlpak", {"Images"}); }},
    {"bzip2", ZIP_CM_BZIP2,
     [](const fs::path& g) {
         zipPackage(g, "Images.qlpak", {"Images"}, {"-Z", "bzip2"});
     }},
    {"lzma", ZIP_CM_LZMA, [](const fs::path& g) { lzmaPackage(g, "Images.qlpak", {"Images"}); }},
    {"qlpak", ZIP_CM_DEFLATE,
     [](const fs::path& g) {
         run(g, {qltest::binPath("qlpak").string(), "--quiet", "build", "Images"});
     }},
};

// GoogleTest prints a parameter with this in failure messages; without it the struct, function
// pointer included, would be dumped as raw bytes.
void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

class NStreamMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(NStreamMethods, EntryReadsBackExactly) {
    GameFolder game;
    // 300000 bytes takes many of readAll's 4096-byte reads, so the content is checked across read
    // boundaries.
    const std::string big = patternBytes(300000);
    game.write("Images/ui/ok.png", big);
    game.write("Images/empty.bin", "");
    GetParam().build(game.path());
    // Checking the method actually stored keeps a builder that ignored its options from silently
    // repeating another case.
    ASSERT_EQ(entryMethod(game / "Images.qlpak", "Images/ui/ok.png"), GetParam().method);
    fs::remove_all(game / "Images"); // nothing may come from the folder

    NStream stream;
    ASSERT_TRUE(stream.open(L"Images/ui/ok.png"));
    EXPECT_EQ(stream.name(), "Images/ui/ok.png");
    EXPECT_EQ(readAll(stream), big);
    EXPECT_NE(game.log().find("[NStream::open] filename:Images/ui/ok.png duration:"), std::string::npos);

    NStream empty;
    // A zero-byte entry is still found: the open succeeds and the size is 0.
    EXPECT_TRUE(empty.open(L"Images/empty.bin"));
    EXPECT_EQ(empty.getSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, NStreamMethods, ::testing::ValuesIn(kMethods),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(NStream, PathFormsAndExactCase) {
    GameFolder game;
    game.write("Images/ui/ok.png", "picture");
    zipPackage(game.path(), "Images.qlpak", {"Images"});
    fs::create_directories(game / "Dlls");
    // The working directory becomes Dlls and the prefix points one level up; the cases show that
    // backslashes and a leading ../ are accepted while letter case must match exactly.
    qltest::ScopedCwd inDlls(game / "Dlls");
    GamePath::prefix = L"../";

    const struct {
        const wchar_t* path;
        bool found;
    } cases[] = {
        {L"Images/ui/ok.png", true},
        {L"Images\\ui\\ok.png", true},
        {L"../Images/ui/ok.png", true},
        {L"..\\Images\\ui\\ok.png", true},
        {L"Images/ui/OK.png", false},
        {L"images/ui/ok.png", false},
        {L"Images/ui/missing.png", false},
        {L"", false},
        {L"ok.png", false},
    };
    for (const auto& c : cases) {
        NStream stream;
        EXPECT_EQ(stream.open(c.path), c.found) << NHelper::ws2s(c.path);
        if (c.found) {
            EXPECT_EQ(readAll(stream), "picture");
        }
    }
}

TEST(NStream, StreamOperations) {
    GameFolder game;
    game.write("Images/a.bin", "0123456789");
    zipPackage(game.path(), "Images.qlpak", {"Images"});

    NStream closed;
    char buffer[32];
    EXPECT_EQ(closed.read(buffer, 4), -1);
    EXPECT_EQ(closed.seek(0), -1);
    EXPECT_EQ(closed.tell(), -1);
    EXPECT_EQ(closed.getSize(), -1);
    // Any call on a stream never opened logs this failure, with an empty name.
    EXPECT_NE(game.log().find("[NStream::isOpen] FAILED. name:'' file is nullptr"), std::string::npos);

    NStream stream;
    ASSERT_TRUE(stream.open(L"Images/a.bin"));
    EXPECT_EQ(stream.read(buffer, 3), 3);
    EXPECT_EQ(stream.getSize(), 10);
    EXPECT_EQ(stream.tell(), 3); // getSize keeps the position
    // The position is 3 of 10, so a request for 32 bytes gets the remaining 7.
    EXPECT_EQ(stream.read(buffer, 32), 7);
    EXPECT_EQ(std::string(buffer, 7), "3456789");
    // At the end a read returns 0, again and again, and the stream stays usable.
    EXPECT_EQ(stream.read(buffer, 32), 0);
    EXPECT_EQ(stream.read(buffer, 32), 0);
    EXPECT_EQ(stream.tell(), 10);
    EXPECT_EQ(stream.seek(2), 2);
    EXPECT_EQ(stream.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "23");
    EXPECT_EQ(stream.seek(50), 10); // clamped to the end
    // A negative position is an error, not clamped to 0; the next seek shows the stream still
    // works.
    EXPECT_EQ(stream.seek(-1), -1);
    EXPECT_EQ(stream.seek(0), 0);

    // Opening something that is not there drops the previous content.
    EXPECT_FALSE(stream.open(L"Images/none.bin"));
    // The failed open left the stream closed, so read gives -1 as on one never opened.
    EXPECT_EQ(stream.read(buffer, 1), -1);
}

// Damaged packages and wrong passwords fail the open cleanly, with the cause in the log.
TEST(NStream, DamagedPackagesFailCleanly) {
    // Both zipPackage calls write into Images.qlpak: a.bin encrypted with a password the engine
    // does not use, b.bin stored uncompressed so its bytes can be found and changed in place.
    GameFolder game;
    game.write("Images/a.bin", patternBytes(20000));
    game.write("Images/b.bin", "stored text that is long enough to corrupt in the middle");
    zipPackage(game.path(), "Images.qlpak", {"Images/a.bin"}, {}, "AnotherPassword12345");
    zipPackage(game.path(), "Images.qlpak", {"Images/b.bin"}, {"-0"});

    NStream stream;
    EXPECT_FALSE(stream.open(L"Images/a.bin"));
    // Usually "Wrong password provided"; now and then the wrong password passes the header check and the
    // entry fails while being read instead.
    EXPECT_NE(game.log().find("[NStream::open] WARNING. name:'Images/a.bin' package:'Images.qlpak' entry "),
              std::string::npos)
        << game.log();

    // A flipped byte inside the stored data: the read fails on the CRC rather than returning bad content.
    std::string bytes = qltest::readFile(game / "Images.qlpak");
    const size_t name = bytes.find("Images/b.bin");
    ASSERT_NE(name, std::string::npos);
    // A local file header has 30 fixed bytes before the name, so its signature sits 30 bytes
    // earlier; the extra field's length is the little-endian 16-bit value at offsets 28 and 29.
    const size_t header = name - 30;
    ASSERT_EQ(bytes.compare(header, 4, "PK\x03\x04"), 0);
    const size_t extra =
        static_cast<unsigned char>(bytes[header + 28]) | static_cast<unsigned char>(bytes[header + 29]) << 8;
    // With an extra field of 28 bytes the flipped byte is at name + 72: 12 name bytes, 28 extra
    // bytes, the 12-byte encryption header, then 20 bytes into the data.
    bytes[name + 12 + extra + 12 + 20] ^= 0x5A; // past the encryption header, inside the data
    qltest::writeFile(game / "Images.qlpak", bytes);
    EXPECT_FALSE(stream.open(L"Images/b.bin"));
    EXPECT_NE(game.log().find(
                  "name:'Images/b.bin' package:'Images.qlpak' entry damaged or wrong password: CRC error"),
              std::string::npos)
        << game.log();

    // Replacing the whole file makes the archive itself fail to open, logged as the package being
    // damaged rather than one entry.
    qltest::writeFile(game / "Images.qlpak", "this is not a zip archive");
    EXPECT_FALSE(stream.open(L"Images/b.bin"));
    EXPECT_NE(game.log().find("package:'Images.qlpak' package damaged: Not a zip archive"), std::string::npos)
        << game.log();
    EXPECT_EQ(game.log().find(kPassword), std::string::npos);
}

// About one wrong password in a hundred passes the encryption header check; reading must still fail.
TEST(NStream, WrongPasswordPastTheHeaderCheckFails) {
    GameFolder game;
    game.write("Scripts/s.txt", patternBytes(5000));
    zipPackage(game.path(), "Scripts.qlpak", {"Scripts"});
    zipPackage(game.path(), "Stored.qlpak", {"Scripts"}, {"-0"});
    zipPackage(game.path(), "Bzip.qlpak", {"Scripts"}, {"-Z", "bzip2"});
    lzmaPackage(game.path(), "Lzma.qlpak", {"Scripts"});
    for (const char* package : {"Scripts.qlpak", "Stored.qlpak", "Bzip.qlpak", "Lzma.qlpak"}) {
        int passedCheck = 0;
        // A package is left after three wrong passwords got past the header check, or after 3000
        // tries.
        for (int i = 0; i < 3000 && passedCheck < 3; ++i) {
            char wrong[32];
            // Wrong plus a zero-padded 15-digit number is 20 characters, the length a valid
            // password has.
            std::snprintf(wrong, sizeof wrong, "Wrong%015d", i);
            std::string out = "untouched";
            const EntryResult result = readPackageEntry(package, "Scripts/s.txt", wrong, out);
            ASSERT_NE(result.status, EntryStatus::Ok) << package << " accepted " << wrong;
            EXPECT_EQ(out, "untouched");
            // ReadFailed is counted as a password that passed the header check and then failed
            // while the data was read.
            if (result.status == EntryStatus::ReadFailed) ++passedCheck;
        }
        EXPECT_GT(passedCheck, 0) << package << ": no wrong password got past the header check";
    }
}

TEST(NStream, OversizedEntryIsRefused) {
    GameFolder game;
    game.write("Movies/m.bin", "small");
    zipPackage(game.path(), "Movies.qlpak", {"Movies"}, {"-0"});
    // Claim 768 MiB in the central directory.
    std::string bytes = qltest::readFile(game / "Movies.qlpak");
    // The name appears last in the central directory, so rfind lands there; a central directory
    // header has 46 fixed bytes before the name and holds the uncompressed size in the 4 bytes at
    // offset 24.
    const size_t central = bytes.rfind("Movies/m.bin") - 46; // the entry's central directory header
    ASSERT_EQ(bytes.compare(central, 4, "PK\x01\x02"), 0);
    const uint32_t huge = 768u * 1024 * 1024;
    // Written low byte first: 768 MiB is 805306368, 0x30000000, above the 512 MiB the qlpak tool
    // refuses to pack.
    for (int k = 0; k < 4; ++k)
        bytes[central + 24 + k] = static_cast<char>((huge >> (8 * k)) & 0xFF);
    qltest::writeFile(game / "Movies.qlpak", bytes);

    NStream stream;
    // The entry really holds five bytes, so the refusal comes from the declared size alone.
    EXPECT_FALSE(stream.open(L"Movies/m.bin"));
    EXPECT_NE(game.log().find("name:'Movies/m.bin' package:'Movies.qlpak' entry too large"),
              std::string::npos);
}

// A package rebuilt while the game runs is read anew, although packages stay open between reads.
TEST(NStream, RebuiltPackageIsReopened) {
    // Each version is packed in its own folder first, so the live package can be swapped by copy,
    // by rename and by overwriting its bytes.
    GameFolder game;
    const struct {
        const char* folder;
        const char* text;
    } versions[] = {
        {"v1", "first version"}, {"v2", "second, longer version"}, {"v3", "third version, copied in place"}};
    for (const auto& v : versions) {
        game.write(std::string(v.folder) + "/Scripts/a.txt", v.text);
        zipPackage(game / v.folder, "Scripts.qlpak", {"Scripts"});
    }
    std::wstring text;
    fs::copy_file(game / "v1/Scripts.qlpak", game / "Scripts.qlpak");
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/a.txt", text));
    EXPECT_EQ(text, L"first version");

    fs::rename(game / "v2/Scripts.qlpak", game / "Scripts.qlpak"); // replaced: a new file
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/a.txt", text));
    EXPECT_EQ(text, L"second, longer version");

    game.write("Scripts.qlpak", qltest::readFile(game / "v3/Scripts.qlpak")); // overwritten in place
    ASSERT_TRUE(NStream::ReadTxtFile("Scripts/a.txt", text));
    EXPECT_EQ(text, L"third version, copied in place");

    fs::remove(game / "Scripts.qlpak");
    // With the package gone and no loose folder, the read fails instead of returning the text read
    // before.
    EXPECT_FALSE(NStream::ReadTxtFile("Scripts/a.txt", text));
}

TEST(NStream, PasswordFromEnvironment) {
    GameFolder game;
    game.write("Images/a.bin", "secret");
    // The package uses a password other than the built-in one, so opening fails until the
    // environment names it.
    zipPackage(game.path(), "Images.qlpak", {"Images"}, {}, "EnvPassword000000001");
    NStream stream;
    EXPECT_FALSE(stream.open(L"Images/a.bin"));

    setenv("QUILLANE_PACKAGE_PASSWORD", "EnvPassword000000001", 1);
    // packagePassword reads the variable at each call, so the setenv takes effect at once.
    EXPECT_EQ(packagePassword(), "EnvPassword000000001");
    EXPECT_TRUE(stream.open(L"Images/a.bin"));

    // Not a valid password: ignored, with a warning that does not repeat the value.
    setenv("QUILLANE_PACKAGE_PASSWORD", "short!", 1);
    // A value that is not 20 ASCII letters and digits falls back to the built-in password.
    EXPECT_EQ(packagePassword(), kPassword);
    EXPECT_FALSE(stream.open(L"Images/a.bin"));
    const std::string log = game.log();
    EXPECT_NE(log.find("QUILLANE_PACKAGE_PASSWORD is not 20 ASCII letters and digits"), std::string::npos);
    EXPECT_EQ(log.find("short!"), std::string::npos);
    EXPECT_EQ(log.find("EnvPassword000000001"), std::string::npos);
    unsetenv("QUILLANE_PACKAGE_PASSWORD");
}

// Audio decoders read the stream to its end and seek around in it; they take -1 for an error.
TEST(NStream, AudioDecoderReadsEntryToTheEnd) {
    GameFolder game;
    std::vector<sf::Int16> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>((i * 37) % 20000 - 10000);
    fs::create_directories(game / "BGM");
    // Written straight to the files: a sound buffer needs an audio device, which a test machine may lack.
    for (const char* file : {"BGM/tone.ogg", "BGM/tone.wav", "BGM/tone.flac"}) {
        sf::OutputSoundFile out;
        ASSERT_TRUE(out.openFromFile((game / file).string(), 44100, 1)) << file;
        out.write(samples.data(), samples.size());
    }
    zipPackage(game.path(), "BGM.qlpak", {"BGM"});
    fs::remove_all(game / "BGM");

    for (const wchar_t* file : {L"BGM/tone.ogg", L"BGM/tone.wav", L"BGM/tone.flac"}) {
        NStream stream;
        ASSERT_TRUE(stream.open(file));
        sf::InputSoundFile decoder;
        ASSERT_TRUE(decoder.openFromStream(stream)) << NHelper::ws2s(file);
        EXPECT_EQ(decoder.getSampleCount(), samples.size());
        // 1000 spare samples let a decoder that produced more than was written show up in the
        // total.
        std::vector<sf::Int16> decoded(samples.size() + 1000);
        sf::Uint64 total = 0;
        while (sf::Uint64 n = decoder.read(decoded.data() + total, decoded.size() - total))
            total += n;
        EXPECT_EQ(total, samples.size()) << NHelper::ws2s(file);
        // Seeking to sample 22050 of 44100 after reading to the end makes the decoder move back in
        // the stream.
        decoder.seek(22050);
        EXPECT_EQ(decoder.read(decoded.data(), 100), 100u);
    }
}
