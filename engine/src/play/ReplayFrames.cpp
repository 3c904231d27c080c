/*
 * Hashes the render texture's pixels, writes each wait's frame as a numbered PNG, and compares a
 * replayed frame with its expected shot under a per-channel tolerance. frameHash fills the image
 * that the checkpoint code then hands to writeShot and matchesExpected, so the hash, the shot and
 * the comparison all see the same pixels.
 */
#include "play/ReplayFrames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play::replay {

namespace fs = std::filesystem;

// Each byte is xored in and then multiplied, FNV-1a style; passing a previous result continues the
// hash, as gameIdentity does over names and files in turn.
uint64_t hashBytes(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::string hexDigits(uint64_t value, int digits) {
    char text[17];
    // Zero-padded to digits; the buffer holds at most 16 digits plus the terminator.
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string currentRenderer() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

std::string frameHash(Game& game, sf::Image& image) {
    // With no render texture, a fixed hash is returned and image is left as it was passed in.
    if (!game.pRenderTexture) return "00000000";
    image = game.pRenderTexture->getTexture().copyToImage();
    const sf::Vector2u size = image.getSize();
    // Four bytes per pixel, as sf::Image stores RGBA.
    const uint64_t hash = hashBytes(kHashStart, image.getPixelsPtr(), size_t{size.x} * size.y * 4);
    // Folds the high half into the low half, so 8 hex digits cover the whole 64-bit hash.
    return hexDigits((hash ^ (hash >> 32)) & 0xffffffffu, 8);
}

namespace {
std::string shotName(const char* pattern, int number) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}
} // namespace

void writeShot(const sf::Image& image, const fs::path& dir, int number) {
    if (dir.empty()) return;
    const fs::path file = dir / shotName("wait-%04d.png", number);
    if (!image.saveToFile(file.string()))
        NHelper::OutputDebugStringN(Severity::error, L"[Replay] ERROR: could not write %s \n",
                                    NHelper::s2ws(file.string()).c_str());
}

bool matchesExpected(const sf::Image& image, const fs::path& expectedDir, const fs::path& diffDir, int number,
                     std::string& why) {
    sf::Image expected;
    const fs::path file = expectedDir / shotName("wait-%04d.png", number);
    // A missing or unreadable expected shot counts as a mismatch; it is not skipped.
    if (!fs::exists(file) || !expected.loadFromFile(file.string())) {
        why = " (no expected shot " + file.string() + ")";
        return false;
    }
    if (expected.getSize() != image.getSize()) {
        why = " (the frame's size differs from " + file.string() + ")";
        return false;
    }
    sf::Image diff = image;
    size_t changed = 0;
    const sf::Vector2u size = image.getSize();
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x) {
            const sf::Color a = image.getPixel(x, y), b = expected.getPixel(x, y);
            // The largest channel gap decides: a red gap of 40 with the others 0 exceeds 32, so
            // that pixel counts as changed.
            const int d = std::max(
                {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            const bool differs = d > kChannelTolerance;
            changed += differs ? 1 : 0;
            diff.setPixel(x, y, differs ? sf::Color::Red : sf::Color(a.r / 3, a.g / 3, a.b / 3));
        }
    const size_t total = size_t{size.x} * size.y;
    // With 800x600 = 480000 pixels and a share of 0.001, up to 480 changed pixels still match, and
    // no diff image is written.
    if (changed <= static_cast<size_t>(kChangedShare * static_cast<double>(total))) return true;
    const fs::path diffFile =
        (diffDir.empty() ? fs::temp_directory_path() : diffDir) / shotName("wait-%04d.diff.png", number);
    diff.saveToFile(diffFile.string());
    why = " (the frame differs from " + file.string() + " in " + std::to_string(changed) + " of " +
          std::to_string(total) + " pixels: " + diffFile.string() + ")";
    return false;
}

} // namespace qle::play::replay
