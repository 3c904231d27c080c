#pragma once
// The frames of a recorded or replayed play: the checkpoint's hash of the frame on screen, the shots written
// at each wait, and the comparison of a replayed frame with its expected shot.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sf {
class Image;
}

namespace qle {
class Game;
}

namespace qle::play::replay {

// FNV-1a, 64 bits: the game's identity and the frames' hashes.
constexpr uint64_t kHashStart = 1469598103934665603ull;
uint64_t hashBytes(uint64_t hash, const void* data, size_t size);
std::string hexDigits(uint64_t value, int digits);

// The OpenGL renderer drawing the frames ("llvmpipe (LLVM 15.0.6, 256 bits)").
std::string currentRenderer();

// Reads the render texture into image and returns its hash (8 hexadecimal digits).
std::string frameHash(Game& game, sf::Image& image);
// Writes dir/wait-NNNN.png (nothing when dir is empty; a failure is logged).
void writeShot(const sf::Image& image, const std::filesystem::path& dir, int number);

// Pixels differing by more than kChannelTolerance in a channel count as changed; a frame matches its
// expected shot when at most kChangedShare of its pixels changed (anti-aliased edges on another driver).
constexpr int kChannelTolerance = 32;
constexpr double kChangedShare = 0.001;

// Compares a wait's frame with expectedDir/wait-NNNN.png; on a difference, writes wait-NNNN.diff.png
// (changed pixels red over the dimmed frame) into diffDir (the temporary folder when empty) and says why.
bool matchesExpected(const sf::Image& image, const std::filesystem::path& expectedDir,
                     const std::filesystem::path& diffDir, int number, std::string& why);

} // namespace qle::play::replay
