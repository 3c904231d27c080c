// Needs an X display for OpenGL textures: run under xvfb-run.
#include <gtest/gtest.h>

#include <SFML/Graphics/Glyph.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>

#include "ResourceFixture.h"
#include "resources/ResourcePool.h"
#include "services/Game.h"

using namespace qle;
using namespace restest;

namespace {

const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string pngBytes(sf::Color colour, unsigned size = 4) {
    sf::Image image;
    image.create(size, size, colour);
    const fs::path tmp = fs::temp_directory_path() / ("ql-pool-" + std::to_string(getpid()) + ".png");
    EXPECT_TRUE(image.saveToFile(tmp.string()));
    std::string bytes = qltest::readFile(tmp);
    fs::remove(tmp);
    return bytes;
}

sf::Color pixelOf(const Texture& texture) {
    return texture.copyToImage().getPixel(0, 0);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// The engine always has its window's OpenGL context while it loads textures. Without one alive, the media
// library opens a new display connection for every texture and eventually runs out of them.
class ResourcePoolTest : public ::testing::Test {
protected:
    sf::Context m_gl;
    GameFolder game;
};

TEST_F(ResourcePoolTest, SharesLiveTexturesAndReloadsReleasedOnes) {
    game.write("Images/a.png", pngBytes(sf::Color::Red));

    std::shared_ptr<Texture> first, second;
    ASSERT_TRUE(ResourcePool::getResource(first, L"Images/a.png", false));
    EXPECT_EQ(first->name, L"a.png");
    EXPECT_TRUE(first->isSmooth());
    EXPECT_EQ(pixelOf(*first), sf::Color::Red);
    EXPECT_FALSE(first->stream); // loaded from the folder
    ASSERT_TRUE(ResourcePool::getResource(second, L"Images/a.png", false));
    EXPECT_EQ(first, second);
    EXPECT_EQ(ResourcePool::texturePoolSize(), 1u);
    std::string log = game.log();
    EXPECT_NE(
        log.find(
            "[ResourcePool::getNewResource] filename:a.png, filepath:Images/a.png refs:1, pool_size:1 \n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("[ResourcePool::getExistingResource] filename:Images/a.png, refs:2, pool_size:1"),
              std::string::npos)
        << log;

    // A request under another folder with the same relative name shares the entry.
    std::shared_ptr<Texture> particle;
    ASSERT_TRUE(ResourcePool::getResource(particle, L"Particles/a.png", false));
    EXPECT_EQ(particle, first);

    first.reset();
    second.reset();
    particle.reset();
    EXPECT_EQ(ResourcePool::texturePoolSize(), 1u); // the dead entry stays until looked up
    game.write("Images/a.png", pngBytes(sf::Color::Blue));
    std::shared_ptr<Texture> again;
    ASSERT_TRUE(ResourcePool::getResource(again, L"Images/a.png", false));
    EXPECT_EQ(pixelOf(*again), sf::Color::Blue);
    log = game.log();
    EXPECT_NE(
        log.find(
            "WARNING. (ResourcePool::getExistingResource) filename:Images/a.png, refs:0. RELEASING. WILL "
            "RELOAD."),
        std::string::npos);
    EXPECT_EQ(count(log, "LOAD METHOD SET: LOAD_FROM_FILE"), 1u);
}

// The first load from a package makes packages the source of that type; loose files are then tried only
// when the caller insists.
TEST_F(ResourcePoolTest, PackageMethodSkipsLooseFiles) {
    game.write("pack/Images/packed.png", pngBytes(sf::Color::Green));
    zipPackage(game / "pack", "../Images.qlpak", {"Images"});
    game.write("Images/loose.png", pngBytes(sf::Color::Yellow));

    std::shared_ptr<Texture> packed, loose;
    ASSERT_TRUE(ResourcePool::getResource(packed, L"Images/packed.png", false));
    ASSERT_TRUE(packed->stream);
    EXPECT_EQ(pixelOf(*packed), sf::Color::Green);
    EXPECT_TRUE(ResourcePool::loadMethod<Texture>().methodDecided);
    EXPECT_TRUE(ResourcePool::loadMethod<Texture>().fromPackages);
    EXPECT_FALSE(ResourcePool::loadMethod<Font>().methodDecided); // each type decides on its own

    EXPECT_FALSE(ResourcePool::getResource(loose, L"Images/loose.png", false));
    EXPECT_FALSE(loose);
    EXPECT_NE(game.log().find(
                  "[ResourcePool::getNewResource] ERROR: open stream FAILED. filepath:Images/loose.png"),
              std::string::npos);
    ASSERT_TRUE(ResourcePool::getResource(loose, L"Images/loose.png", true));
    EXPECT_EQ(pixelOf(*loose), sf::Color::Yellow);
    EXPECT_EQ(count(game.log(), "LOAD METHOD SET: LOAD_FROM_STREAM"), 1u);
}

// Decided for folders, a file missing from the folder still comes from the package.
TEST_F(ResourcePoolTest, FolderMethodFallsBackToPackage) {
    game.write("Images/loose.png", pngBytes(sf::Color::Yellow));
    game.write("pack/Images/packed.png", pngBytes(sf::Color::Green));
    game.write("pack/Images/broken.png", "not a picture");
    zipPackage(game / "pack", "../Images.qlpak", {"Images"});

    std::shared_ptr<Texture> loose, packed, broken;
    ASSERT_TRUE(ResourcePool::getResource(loose, L"Images/loose.png", false));
    EXPECT_FALSE(ResourcePool::loadMethod<Texture>().fromPackages);
    ASSERT_TRUE(ResourcePool::getResource(packed, L"Images/packed.png", false));
    EXPECT_EQ(pixelOf(*packed), sf::Color::Green);
    EXPECT_FALSE(ResourcePool::loadMethod<Texture>().fromPackages);
    EXPECT_FALSE(ResourcePool::getResource(broken, L"Images/broken.png", false));
    EXPECT_NE(game.log().find(
                  "[ResourcePool::getNewResource] ERROR: loadFromStream FAILED. filepath:Images/broken.png"),
              std::string::npos);
    EXPECT_EQ(ResourcePool::texturePoolSize(), 2u);
}

TEST_F(ResourcePoolTest, LetterCaseMustMatch) {
    game.write("Images/A.png", pngBytes(sf::Color::Red));
    game.write("pack/Images/B.png", pngBytes(sf::Color::Red));
    zipPackage(game / "pack", "../Images.qlpak", {"Images"});
    std::shared_ptr<Texture> texture;
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/a.png", true));
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/b.png", true));
    EXPECT_TRUE(ResourcePool::getResource(texture, L"Images/A.png", true));
    EXPECT_TRUE(ResourcePool::getResource(texture, L"Images/B.png", true));

    // The directory check itself, which guards file systems that ignore letter case.
    const struct {
        const char* path;
        bool exists;
    } cases[] = {{"Images/A.png", true},
                 {"Images/a.png", false},
                 {"images/A.png", false},
                 {"Images/A.PNG", false},
                 {"Images/Missing.png", false}};
    for (const auto& c : cases)
        EXPECT_EQ(fileExistsExactCase(c.path), c.exists) << c.path;
    EXPECT_TRUE(fileExistsExactCase((game / "Images/A.png").string()));
}

TEST_F(ResourcePoolTest, RelKeepsSharedEntriesAndErasesOnRequest) {
    game.write("Images/a.png", pngBytes(sf::Color::Red));
    game.write("Images/b.png", pngBytes(sf::Color::Blue));
    std::shared_ptr<Texture> a1, a2, b;
    ASSERT_TRUE(ResourcePool::getResource(a1, L"Images/a.png", false));
    ASSERT_TRUE(ResourcePool::getResource(a2, L"Images/a.png", false));
    ASSERT_TRUE(ResourcePool::getResource(b, L"Images/b.png", false));

    ResourcePool::rel(a1, false);
    EXPECT_FALSE(a1);
    EXPECT_EQ(ResourcePool::texturePoolSize(), 2u); // a2 still uses it
    ResourcePool::rel(a2, false);
    EXPECT_EQ(ResourcePool::texturePoolSize(), 1u); // nobody left
    std::shared_ptr<Texture> bOther = b;
    ResourcePool::rel(b, true);
    EXPECT_EQ(ResourcePool::texturePoolSize(), 0u); // erased although bOther lives
    EXPECT_EQ(pixelOf(*bOther), sf::Color::Blue);
    ResourcePool::rel(bOther, false);
    std::shared_ptr<Texture> none;
    ResourcePool::rel(none, false);

    const std::string log = game.log();
    for (const char* line : {"[ResourcePool::rel] filename:a.png refs:1, pool_size:2, eraseFromPool:false \n",
                             "[ResourcePool::rel] filename:a.png refs:0, pool_size:2, eraseFromPool:false \n",
                             "[ResourcePool::rel] filename:b.png refs:1, pool_size:1, eraseFromPool:true \n",
                             "[ResourcePool::rel] search texture not found. filename:b.png \n",
                             "[ResourcePool::rel] image is nullptr \n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(ResourcePoolTest, FontFromPackageKeepsItsStream) {
    fs::create_directories(game / "pack/Fonts");
    fs::copy_file(kFontFile, game / "pack/Fonts/sans.ttf");
    zipPackage(game / "pack", "../Fonts.qlpak", {"Fonts"});

    std::shared_ptr<Font> font, same;
    ASSERT_TRUE(ResourcePool::getResource(font, L"Fonts/sans.ttf", false));
    ASSERT_TRUE(font->stream);
    EXPECT_TRUE(ResourcePool::loadMethod<Font>().fromPackages);
    EXPECT_FALSE(ResourcePool::loadMethod<Texture>().methodDecided);
    // Glyphs are read from the stream lazily, after the load returned.
    const sf::Glyph& glyph = font->getGlyph(U'Q', 40, false);
    EXPECT_GT(glyph.bounds.width, 10.f);
    ASSERT_TRUE(ResourcePool::getResource(same, L"Fonts/sans.ttf", false));
    EXPECT_EQ(font, same);
    EXPECT_EQ(ResourcePool::fontPoolSize(), 1u);
}

TEST_F(ResourcePoolTest, ReleaseAllAndPrintPool) {
    game.write("Images/b.png", pngBytes(sf::Color::Red));
    game.write("Images/a.png", pngBytes(sf::Color::Blue));
    ResourcePool::printPool<Texture>();
    std::shared_ptr<Texture> a, b;
    ASSERT_TRUE(ResourcePool::getResource(b, L"Images/b.png", false));
    ASSERT_TRUE(ResourcePool::getResource(a, L"Images/a.png", false));
    b.reset();
    ResourcePool::printPool<Texture>();
    ResourcePool::releaseAllResources<Texture>();
    EXPECT_EQ(ResourcePool::texturePoolSize(), 0u);
    EXPECT_EQ(pixelOf(*a), sf::Color::Blue); // holders keep what they have

    const std::string log = game.log();
    const std::string expected = "[ResourcePool::printPool] pool contents. name:\"a.png\" use_count:1 \n"
                                 "[ResourcePool::printPool] pool contents. name:\"b.png\" use_count:0 \n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    const std::string release = "[releaseAllResources] WARNING. name:a.png use_count:1 \n"
                                "[ResourcePool::printPool] pool empty \n"
                                "[releaseAllResources] COMPLETE \n\n";
    EXPECT_NE(log.find(release), std::string::npos) << log;
    EXPECT_EQ(count(log, "[ResourcePool::printPool] pool empty"), 2u);
}

// A small font whose header is ordinary but whose "W" is 28 em across: drawing it made the graphics library
// read FreeType's outline as a bitmap and end the process. The font loads, loose or packaged; its "W" is
// shown as a space with one WARNING naming the file and the letter, and other letters are kept.
TEST_F(ResourcePoolTest, FontWithAnEnormousGlyphShowsItAsASpace) {
    const std::string huge =
        qltest::readFile(fs::path(QUILLANE_SOURCE_DIR) / "fuzz/corpus/font/huge-glyph.ttf");
    ASSERT_FALSE(huge.empty());
    game.write("Fonts/huge.ttf", huge);
    game.write("pack/Fonts/packed.ttf", huge);
    zipPackage(game / "pack", "../Fonts.qlpak", {"Fonts"});

    for (const char* name : {"huge.ttf", "packed.ttf"}) {
        const std::string path = std::string("Fonts/") + name;
        std::shared_ptr<Font> font;
        ASSERT_TRUE(ResourcePool::getResource(font, std::wstring(path.begin(), path.end()), false)) << name;
        EXPECT_EQ(font->drawableText(std::wstring(L"Wa W!")), L" a  !") << name;
        EXPECT_TRUE(font->allDrawable(std::wstring(L"agf")));
        const std::string log = game.log();
        const std::string warning = "WARNING. (Font) font " + path +
                                    ": the glyph of U+0057 is 28 em across (at most 8 em): shown as a space";
        EXPECT_EQ(count(log, warning), 1u) << log;
    }
}

// A font whose space or "x" is too large cannot draw any text (the graphics library renders both for every
// text) and is refused with an ERROR: the enormous-glyph font with its space sent to the enormous glyph, and
// a font from fuzzing whose "x" is 239 em across (it made the library fail on a text without any x).
TEST_F(ResourcePoolTest, FontWhoseSpaceOrXIsEnormousIsRefused) {
    std::string font = qltest::readFile(fs::path(QUILLANE_SOURCE_DIR) / "fuzz/corpus/font/huge-glyph.ttf");
    ASSERT_EQ(font.size(), 1488u);
    // Its character map's first segment (A-Z) becomes the space alone, sent to the 28 em glyph (23): end
    // code, start code and delta of the segment.
    const auto put16 = [&font](size_t at, unsigned v) {
        font[at] = static_cast<char>(v >> 8);
        font[at + 1] = static_cast<char>(v & 0xFF);
    };
    put16(182, 0x20);
    put16(190, 0x20);
    put16(196, (23 - 0x20) & 0xFFFF);
    game.write("Fonts/space.ttf", font);
    game.write("Fonts/x.ttf",
               qltest::readFile(fs::path(QUILLANE_SOURCE_DIR) / "fuzz/corpus/font/huge-x-glyph.ttf"));
    std::shared_ptr<Font> loaded;
    EXPECT_FALSE(ResourcePool::getResource(loaded, L"Fonts/space.ttf", true));
    EXPECT_FALSE(ResourcePool::getResource(loaded, L"Fonts/x.ttf", true));
    const std::string log = game.log();
    for (const char* line :
         {"ERROR: font Fonts/space.ttf: the glyph for a space is 28 em across (at most 8 em)",
          "ERROR: font Fonts/x.ttf: the glyph for the letter x is 239 em across (at most 8 em)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
