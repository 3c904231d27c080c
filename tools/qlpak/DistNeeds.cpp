// What a game needs beyond the engine, read from its files: movies need the movie decoder and FFmpeg; a
// sound file is looked at by its first bytes, as the engine chooses its decoder (Ogg Vorbis, WAV and FLAC:
// the audio library; MP3 and Opus: the sound decoder; anything else: FFmpeg).
#include <algorithm>
#include <fstream>
#include <system_error>

#include "Dist.h"
#include "Qlpak.h"
#include "movie/DecodedSound.h"
#include "movie/MovieDecoder.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"

namespace qlpak {

namespace {

constexpr size_t kHeadBytes = 64;

std::string looseHead(const fs::path& file) {
    std::string head(kHeadBytes, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

std::string entryHead(const fs::path& package, const std::string& name) {
    std::string content;
    if (qle::readPackageEntry(package.string(), name, qle::packagePassword(), content).status !=
        qle::EntryStatus::Ok)
        return {};
    content.resize(std::min(content.size(), kHeadBytes));
    return content;
}

// A package's entry for a folder inside it.
bool isDirectoryEntry(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

void classifySound(const std::string& head, const std::string& file, GameNeeds& needs) {
    if (!head.empty() && qle::movie::audioLibraryFormat(head)) return;
    if (qle::movie::soundCodecOf(head) == qle::movie::SoundCodec::other)
        needs.ffmpegSounds.push_back(file);
    else
        needs.soundDecoder.push_back(file);
}

} // namespace

GameNeeds scanGame(const fs::path& gameDir) {
    GameNeeds needs;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(gameDir / "Movies", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) needs.movies.push_back(it->path().lexically_relative(gameDir).string());
    for (const std::string& entry : packageEntryNames((gameDir / "Movies.qlpak").string()))
        if (!isDirectoryEntry(entry)) needs.movies.push_back("Movies.qlpak: " + entry);
    for (const char* folder : {"BGM", "SFX", "Voices"}) {
        for (fs::recursive_directory_iterator it(gameDir / folder, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec))
                classifySound(looseHead(it->path()), it->path().lexically_relative(gameDir).string(), needs);
        const fs::path package = gameDir / (std::string(folder) + ".qlpak");
        if (fs::is_directory(gameDir / folder, ec)) continue; // the folder ships, not an older package
        for (const std::string& entry : packageEntryNames(package.string()))
            if (!isDirectoryEntry(entry))
                classifySound(entryHead(package, entry), package.filename().string() + ": " + entry, needs);
    }
    qle::closeAllPackages();
    for (std::vector<std::string>* files : {&needs.movies, &needs.ffmpegSounds, &needs.soundDecoder})
        std::sort(files->begin(), files->end()); // the same order on every file system
    return needs;
}

} // namespace qlpak
