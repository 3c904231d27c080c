/*
 * Saves the render texture's current picture as a PNG under the writable Screenshots/ folder.
 * freeShotPath picks a name not yet on disk from the local time, savePngAtomically writes through
 * a temporary file that is synced and then committed, and writeScreenshot ties the two together
 * and logs the outcome. A per-game ScreenshotPart remembers whether the folder has already been
 * announced on stderr.
 */
#include "play/Screenshot.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Kept per Game through game.part, so the announcement on stderr happens once for each game
// object.
struct ScreenshotPart {
    bool announced = false;
};

// shot-20261214-132501.png, or shot-20261214-132501-2.png for a second one in the same second.
std::string freeShotPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string folder = NHelper::ws2s(GamePath::writable(L"Screenshots/"));
    std::string path = folder + "shot-" + stamp + ".png";
    std::error_code ec;
    // The unsuffixed name is tried first, then -2, -3 and so on up to -99, each checked on disk;
    // an error while checking ends the search with the name in hand.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 100; ++n)
        path = folder + "shot-" + stamp + "-" + std::to_string(n) + ".png";
    return path;
}

// The image library picks the format by the extension: the temporary file ends in .png too.
bool savePngAtomically(const sf::Image& image, const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = temporaryPathFor(path, ".png");
    // A failed write or sync removes the temporary file, so no partial .png is left beside the
    // real one.
    if (!image.saveToFile(tmp) || !syncFile(tmp)) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return commitFile(tmp, path);
}

} // namespace

bool writeScreenshot(Game& game) {
    if (!game.pRenderTexture) return false;
    const std::string path = freeShotPath();
    const sf::Image image = game.pRenderTexture->getTexture().copyToImage();
    if (!savePngAtomically(image, path)) {
        NHelper::OutputDebugStringN(Severity::error, L"[Screenshot] ERROR: could not write %s \n",
                                    NHelper::s2ws(path).c_str());
        return false;
    }
    std::error_code ec;
    const std::string shown = std::filesystem::absolute(path, ec).string();
    NHelper::OutputDebugStringN(Severity::info, L"[Screenshot] wrote %s \n", NHelper::s2ws(shown).c_str());
    ScreenshotPart& part = game.part<ScreenshotPart>();
    if (!part.announced) {
        part.announced = true;
        std::fprintf(stderr, "qlplay: screenshots (F12) go to %s\n",
                     std::filesystem::path(shown).parent_path().c_str());
    }
    return true;
}

} // namespace qle::play
