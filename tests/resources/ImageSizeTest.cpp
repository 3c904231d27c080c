// Image files whose header declares a picture larger than a texture can be are refused before decoding,
// with an ERROR naming the file: a few bytes must not make the decoder allocate and fill hundreds of
// megabytes. The sizes are read from the header of each format the decoder knows. Needs an X display.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>

#include <string>

#include "ResourceFixture.h"
#include "resources/ImageHeader.h"
#include "resources/ResourcePool.h"

using namespace qle;
using namespace restest;

namespace {

std::string le16(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
std::string le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be16(uint32_t v) {
    return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string be32(uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

// Headers declaring width x height, followed by a little filler data.
std::string png(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + "\x08\x06" +
           std::string(3, '\0') + std::string(40, 'x');
}
std::string bmp(uint32_t w, uint32_t h) {
    return "BM" + le32(70) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + le16(1) + le16(24) +
           std::string(40, '\0');
}
std::string gif(uint32_t w, uint32_t h) {
    return "GIF89a" + le16(w) + le16(h) + std::string(20, '\0');
}
std::string jpeg(uint32_t w, uint32_t h) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + be16(16) + "JFIF" + std::string(10, '\0') + "\xFF\xC0" +
           be16(17) + "\x08" + be16(h) + be16(w) + std::string(20, '\0');
}
std::string psd(uint32_t w, uint32_t h) {
    return "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + be32(h) + be32(w) + be16(8) + be16(3) +
           std::string(20, '\0');
}
std::string tga(uint32_t w, uint32_t h) {
    return std::string("\0\0\x02", 3) + std::string(9, '\0') + le16(w) + le16(h) + "\x20\x00" +
           std::string(40, '\0');
}

// A file of the image fuzzing corpus (inputs that found faults).
std::string corpusImage(const std::string& name) {
    return qltest::readFile(fs::path(QUILLANE_SOURCE_DIR) / "fuzz/corpus/image" / name);
}

} // namespace

TEST(ImageSize, HeadersOfEveryFormatDeclareTheirSize) {
    struct Case {
        const char* format;
        std::string (*make)(uint32_t, uint32_t);
    };
    const Case cases[] = {{"png", png},   {"bmp", bmp}, {"gif", gif},
                          {"jpeg", jpeg}, {"psd", psd}, {"tga", tga}};
    for (const Case& c : cases) {
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(declaredImageSize(c.make(512, 40000), width, height)) << c.format;
        EXPECT_EQ(width, 512u) << c.format;
        EXPECT_EQ(height, 40000u) << c.format;
    }
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(declaredImageSize("plain text, no picture", width, height));
}

// The reproducer a fuzzing run found: a 70-byte BMP declaring 512 x 131072 pixels.
TEST(ImageSize, APictureLargerThanATextureIsRefusedBeforeDecoding) {
    sf::Context gl;
    GameFolder game;
    game.write("Images/huge.bmp", bmp(512, 131072));
    game.write("Images/wide.png", png(sf::Texture::getMaximumSize() + 1, 1));
    sf::Image small;
    small.create(4, 4, sf::Color::Green);
    fs::create_directories(game / "Images");
    ASSERT_TRUE(small.saveToFile((game / "Images/small.png").string()));

    std::shared_ptr<Texture> texture;
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/huge.bmp"));
    EXPECT_FALSE(texture);
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/wide.png"));
    ASSERT_TRUE(ResourcePool::getResource(texture, L"Images/small.png"));
    EXPECT_EQ(texture->getSize().x, 4u);
    const std::string log = game.log();
    EXPECT_NE(log.find("Images/huge.bmp declares a picture of 512x131072 pixels"), std::string::npos) << log;
    EXPECT_NE(log.find("Images/wide.png declares a picture of"), std::string::npos);
}

// Another reproducer: 73 bytes of JPEG segments without a frame header kept the decoder busy for good.
TEST(ImageSize, AJpegWithoutFrameHeaderIsRefusedBeforeDecoding) {
    sf::Context gl;
    GameFolder game;
    // Start of image, a JFIF segment, a comment segment, then bytes where the next marker should be.
    const std::string noFrame = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + std::string(10, '\0') +
                                std::string("\xFF\xFE\x00\x04", 4) + "ab" +
                                std::string("\x02\x00\xFF\xD9", 4);
    game.write("Images/broken.jpg", noFrame);
    EXPECT_TRUE(jpegWithoutFrame(noFrame, true));
    EXPECT_FALSE(jpegWithoutFrame(noFrame.substr(0, 12), false)); // cut short: not known to be damaged
    EXPECT_FALSE(jpegWithoutFrame(jpeg(8, 8), true));
    std::shared_ptr<Texture> texture;
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/broken.jpg"));
    const std::string log = game.log();
    EXPECT_NE(log.find("Images/broken.jpg is a damaged JPEG"), std::string::npos) << log;
}

// A PNG whose data chunk declares more bytes than the file holds: the decoder would allocate all of them
// (1.7 GB for this 91-byte file from fuzzing) before finding the file short. It is refused, loose or
// packaged, with an ERROR; a whole PNG still loads.
TEST(ImageSize, APngWhoseChunkRunsPastTheEndIsRefusedBeforeDecoding) {
    sf::Context gl;
    GameFolder game;
    const std::string bad = corpusImage("png-chunk-past-end.png");
    ASSERT_EQ(bad.size(), 91u);
    EXPECT_TRUE(pngChunkPastEnd(bad, bad.size()));
    EXPECT_FALSE(pngChunkPastEnd(bad.substr(0, 40), 40)) << "chunks that fit are fine";
    sf::Image image;
    image.create(3, 2, sf::Color::Red);
    fs::create_directories(game / "Images");
    ASSERT_TRUE(image.saveToFile((game / "Images/good.png").string()));
    const std::string good = qltest::readFile(game / "Images/good.png");
    EXPECT_FALSE(pngChunkPastEnd(good, good.size()));
    EXPECT_TRUE(pngChunkPastEnd(good, good.size() - 1)) << "the same file cut short by one byte";

    game.write("Images/bad.png", bad);
    game.write("pack/Sprites/bad.png", bad);
    zipPackage(game / "pack", "../Sprites.qlpak", {"Sprites"});
    std::shared_ptr<Texture> texture;
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/bad.png"));
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Sprites/bad.png"));
    EXPECT_TRUE(ResourcePool::getResource(texture, L"Images/good.png", true));
    const std::string log = game.log();
    for (const char* name : {"Images/bad.png", "Sprites/bad.png"})
        EXPECT_NE(log.find(std::string(name) + " is a damaged PNG (a chunk runs past the end of the file)"),
                  std::string::npos)
            << name << "\n"
            << log;
}

// A picture may not declare more pixels than any format packs into its file: 20 bytes of TGA header
// declaring 4197 x 11776 pixels made the decoder allocate 198 MB and read on past the end for seconds.
// Flat pictures, the best any format compresses, still load.
TEST(ImageSize, APictureDeclaringMorePixelsThanItsFileCanHoldIsRefused) {
    sf::Context gl;
    GameFolder game;
    const std::string tga = corpusImage("tga-short-of-its-pixels.tga");
    ASSERT_EQ(tga.size(), 20u);
    game.write("Images/short.tga", tga);
    // A TGA header one byte short (the decoder reads the missing byte as 0) declaring 28272 x 3943 pixels.
    const std::string cut = corpusImage("tga-header-one-byte-short.tga");
    ASSERT_EQ(cut.size(), 17u);
    game.write("Images/cut.tga", cut);
    fs::create_directories(game / "Images");
    sf::Image flat;
    flat.create(2048, 2048, sf::Color(30, 60, 90));
    for (const char* name : {"flat.png", "flat.jpg", "flat.bmp"})
        ASSERT_TRUE(flat.saveToFile((game / "Images" / name).string())) << name;
    std::shared_ptr<Texture> texture;
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/short.tga"));
    EXPECT_FALSE(ResourcePool::getResource(texture, L"Images/cut.tga"));
    for (const wchar_t* name : {L"Images/flat.png", L"Images/flat.jpg", L"Images/flat.bmp"}) {
        EXPECT_TRUE(ResourcePool::getResource(texture, name));
        EXPECT_EQ(texture ? texture->getSize() : sf::Vector2u(), sf::Vector2u(2048, 2048));
    }
    const std::string log = game.log();
    EXPECT_NE(log.find("Images/short.tga declares a picture of 4197x11776 pixels in a file of 20 bytes"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Images/cut.tga declares a picture of 28272x3943 pixels"), std::string::npos) << log;
}
