// qlpak dist: the steps, in a staging folder beside the output, which replaces an earlier build of the same
// game only when every step has succeeded.
#include "Dist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <pugixml.hpp>
#include <system_error>

#include "PackEntry.h"
#include "Qlpak.h"

namespace qlpak {

namespace {

// The optional plug-ins. Each is copied into lib/ only when scanGame finds files that need it.
constexpr const char* kMovieDecoder = "libQuillaneMovieDecoder.so";
constexpr const char* kSoundDecoder = "libQuillaneSoundDecoder.so";
constexpr const char* kPackageReader = "libQuillanePackageReader.so";
// Small, and any game may be played with self-voicing (key V): always shipped; espeak-ng is the system's.
constexpr const char* kSpeech = "libQuillaneSpeech.so";

// The folder qlpak runs from: qlplay, libEngine.so and the plug-ins are built beside it.
fs::path ownFolder() {
    // readlink does not write a terminating zero, so only the n bytes it returns are used. If it
    // fails, the current folder stands in.
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? fs::path(std::string(exe, static_cast<size_t>(n))).parent_path() : fs::path(".");
}

// False only when the file cannot be loaded. A missing Tessary/Settings element or NovelTitle
// attribute gives an empty title, which runDist then replaces with the name.
bool readTitle(const fs::path& gameDir, std::string& title) {
    pugi::xml_document doc;
    if (!doc.load_file((gameDir / "Config/Config.xml").c_str())) {
        std::fprintf(stderr, "qlpak: %s has no readable Config/Config.xml\n", gameDir.c_str());
        return false;
    }
    title = doc.child("Tessary").child("Settings").attribute("NovelTitle").as_string();
    return true;
}

// A file name from the title: letters and digits kept, every other run of characters one '-'.
std::string nameFromTitle(const std::string& title) {
    // Example: "  The Long Night!" gives "The-Long-Night". Leading separators add nothing because
    // name is still empty, and the trailing '-' is trimmed. A title with no letters or digits at
    // all gives "game".
    std::string name;
    for (unsigned char c : title) {
        if (std::isalnum(c))
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name.empty() ? "game" : name;
}

bool validName(const std::string& name) {
    // Accepts 1 to 64 characters and no leading '.' or '-'. Because only these characters pass,
    // the name can go unquoted into the menu script and the desktop entry's Exec line.
    if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == '-') return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '+';
    });
}

bool copyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    std::error_code ec;
    // Overwrites an earlier copy. chmod then sets the mode exactly, whatever the umask was.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec || chmod(to.c_str(), mode) != 0) {
        std::fprintf(stderr, "qlpak: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

// A folder the engine reads only loose, as it is (regular files only).
bool copyFolder(const fs::path& gameDir, const fs::path& stage, const std::string& folder) {
    std::error_code ec;
    fs::create_directories(stage / folder, ec);
    // The loop stops at the first error. A missing source folder sets ec in the constructor, so
    // the function returns false; that is why a game without Config/ fails the build. Entries that
    // are neither folders nor regular files are left out.
    for (fs::recursive_directory_iterator it(gameDir / folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Example: gameDir/Movies/op/a.webm becomes stage/Movies/op/a.webm.
        const fs::path to = stage / folder / it->path().lexically_relative(gameDir / folder);
        if (it->is_directory(ec))
            fs::create_directories(to, ec);
        else if (it->is_regular_file(ec) && !copyFile(it->path(), to, 0644))
            return false;
    }
    return !ec;
}

// Every resource folder as a package, but Movies/, which the movie player reads by path only; a package the
// game already has for a folder it lacks is copied.
bool addPackages(const fs::path& gameDir, const fs::path& stage, bool quiet) {
    // For each resource folder: Movies/ as a folder is copied loose; any other folder that exists
    // is set aside for packaging; with no folder, an existing <folder>.qlpak is copied instead;
    // with neither, nothing is shipped for it. All collected folders are then packed in one call.
    std::vector<std::string> loose;
    for (const std::string& folder : resourceFolders()) {
        if (folder == "Movies" && fs::is_directory(gameDir / folder)) {
            if (!copyFolder(gameDir, stage, folder)) return false;
        } else if (fs::is_directory(gameDir / folder))
            loose.push_back(folder);
        else if (fs::is_regular_file(gameDir / (folder + ".qlpak")) &&
                 !copyFile(gameDir / (folder + ".qlpak"), stage / (folder + ".qlpak"), 0644))
            return false;
    }
    return loose.empty() || buildPackagesInto(gameDir.string(), stage.string(), loose, quiet);
}

// Copies a built file into the stage, without its debugging information.
bool addBuilt(const fs::path& stage, const std::string& from, const std::string& to) {
    // Files under lib/ get 0644, and the launcher at the top gets 0755. Only the staged copy is
    // stripped, so the built file beside qlpak keeps its debugging information.
    return copyFile(ownFolder() / from, stage / to, to.rfind("lib/", 0) == 0 ? 0644 : 0755) &&
           stripDebugInfo(stage / to);
}

// The file names now in stage/lib, or an empty set if the folder cannot be read.
std::set<std::string> libFiles(const fs::path& stage) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(stage / "lib", ec))
        names.insert(entry.path().filename().string());
    return names;
}

uintmax_t bytesOf(const fs::path& stage, const std::set<std::string>& names) {
    uintmax_t total = 0;
    std::error_code ec;
    for (const std::string& name : names)
        total += fs::file_size(stage / "lib" / name, ec);
    return total;
}

// Divides by 1048576. Example: 5452595 bytes gives "5.2 MB".
std::string megabytes(uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// "a, b, c and 4 more"
std::string someOf(const std::vector<std::string>& files) {
    // Example: seven files give "a, b, c, d and 3 more".
    constexpr size_t kShown = 4;
    std::string text;
    for (size_t i = 0; i < files.size() && i < kShown; ++i)
        text += (i ? ", " : "") + files[i];
    if (files.size() > kShown) text += " and " + std::to_string(files.size() - kShown) + " more";
    return text;
}

// One optional plug-in and the libraries only it brings; prints what it cost and why it came.
bool addPlugin(const fs::path& stage, const char* plugin, const std::string& label,
               const std::vector<std::string>& because, std::set<std::string>& baseUsed) {
    // Takes a snapshot of lib/ before adding, so the cost printed counts only the plug-in and the
    // libraries it newly brings. A library the engine or an earlier plug-in already bundled is not
    // counted again. baseUsed gathers the system libraries across every call.
    const std::set<std::string> before = libFiles(stage);
    const std::string rel = std::string("lib/") + plugin;
    if (!addBuilt(stage, plugin, rel) || !bundleLibraries(stage, {rel}, baseUsed)) return false;
    std::set<std::string> added;
    for (const std::string& name : libFiles(stage))
        if (!before.count(name)) added.insert(name);
    std::printf("bundled %s, %s (%zu files): %s\n", label.c_str(), megabytes(bytesOf(stage, added)).c_str(),
                added.size(), someOf(because).c_str());
    return true;
}

// The launcher, the engine, the package reader and the speech plug-in always; the decoders as the game's
// files need them.
bool addEngine(const fs::path& gameDir, const fs::path& stage, const std::string& name,
               std::set<std::string>& baseUsed) {
    // elfs and built are paired by index: built[i] is copied from qlpak's folder to elfs[i] in the
    // stage. The launcher goes to the top under the game's name. All four are bundled in one call,
    // so libraries they share are copied once.
    std::vector<std::string> elfs = {name, "lib/libEngine.so", std::string("lib/") + kPackageReader,
                                     std::string("lib/") + kSpeech};
    const char* const built[] = {"qlplay", "libEngine.so", kPackageReader, kSpeech};
    for (size_t i = 0; i < elfs.size(); ++i)
        if (!addBuilt(stage, built[i], elfs[i])) return false;
    if (!bundleLibraries(stage, elfs, baseUsed)) return false;
    const std::set<std::string> engine = libFiles(stage);
    // Counts only lib/, before any plug-in is added.
    std::printf("bundled the engine, %s (%zu files in lib/, the launcher aside)\n",
                megabytes(bytesOf(stage, engine)).c_str(), engine.size());
    const GameNeeds needs = scanGame(gameDir);
    // The sound decoder goes before FFmpeg, so any library both need is counted under the sound
    // decoder.
    if (!needs.soundDecoder.empty() &&
        !addPlugin(stage, kSoundDecoder, "the sound decoder (libmpg123, libopusfile)", needs.soundDecoder,
                   baseUsed))
        return false;
    std::vector<std::string> ffmpegFiles = needs.movies;
    ffmpegFiles.insert(ffmpegFiles.end(), needs.ffmpegSounds.begin(), needs.ffmpegSounds.end());
    if (!ffmpegFiles.empty())
        return addPlugin(stage, kMovieDecoder, "FFmpeg (the movie decoder)", ffmpegFiles, baseUsed);
    // Reached only when no movie and no FFmpeg-only sound was found.
    std::printf("left out FFmpeg: no movie, and no sound that only FFmpeg decodes\n");
    return true;
}

void listBundle(const fs::path& stage, const std::set<std::string>& baseUsed) {
    uintmax_t libBytes = 0;
    size_t libs = 0;
    std::error_code ec;
    // Counts every entry in lib/, the engine's and the plug-ins' alike.
    for (const auto& entry : fs::directory_iterator(stage / "lib", ec)) {
        libBytes += entry.file_size(ec);
        ++libs;
    }
    std::printf("lib/: %zu files, %ju bytes; left to the system:", libs, libBytes);
    for (const std::string& base : baseUsed)
        std::printf(" %s", base.c_str());
    std::printf("\n");
}

// The files' modes are set here so that the archive does not depend on the author's umask.
void normaliseModes(const fs::path& stage, const std::string& launcher) {
    std::error_code ec;
    // mkdtemp creates the stage as 0700. Setting it to 0755 lets other users read the folder once
    // it is renamed to the game's name.
    chmod(stage.c_str(), 0755);
    for (fs::recursive_directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec)) {
        const bool folder = it->is_directory(ec);
        // Only the launcher and add-to-menu.sh are made executable. Every other file gets 0644 and
        // every folder gets 0755.
        const bool exe = it->path() == stage / launcher || it->path() == stage / "add-to-menu.sh";
        chmod(it->path().c_str(), folder || exe ? 0755 : 0644);
    }
}

// Only an earlier bundle (a folder with lib/libEngine.so) is replaced.
bool mayReplace(const fs::path& target) {
    std::error_code ec;
    // A target that does not exist, or one holding lib/libEngine.so, may be replaced. runDist
    // checks this before building and putInPlace checks it again right before deleting.
    if (!fs::exists(target, ec) || fs::exists(target / "lib/libEngine.so", ec)) return true;
    std::fprintf(stderr, "qlpak: %s exists and is not a game built by qlpak dist: not replaced\n",
                 target.c_str());
    return false;
}

// Moves the finished stage to target.
bool putInPlace(const fs::path& stage, const fs::path& target) {
    std::error_code ec;
    if (!mayReplace(target)) return false;
    // The stage was made inside the output folder, so the rename stays on one file system.
    fs::remove_all(target, ec);
    fs::rename(stage, target, ec);
    if (ec)
        std::fprintf(stderr, "qlpak: cannot move the game to %s: %s\n", target.c_str(), ec.message().c_str());
    return !ec;
}

bool buildStage(const DistOptions& options, const GameInfo& game, const fs::path& stage) {
    const fs::path gameDir = options.gameDir;
    std::set<std::string> baseUsed;
    std::error_code ec;
    // Steps run in order and stop at the first failure. The caller removes whatever is left of the
    // stage.
    fs::create_directories(stage / "lib", ec);
    if (ec || !copyFolder(gameDir, stage, "Config") || !addPackages(gameDir, stage, options.quiet) ||
        !addEngine(gameDir, stage, game.name, baseUsed) ||
        !writeIcon(gameDir, options.icon, stage / (game.name + ".png")) ||
        !writeDesktopEntry(game, stage / (game.name + ".desktop")) ||
        !writePlayerReadme(game, stage / "README.txt") || !writeMenuScript(game, stage / "add-to-menu.sh"))
        return false;
    // Runs after every file is written, so it covers them all.
    normaliseModes(stage, game.name);
    listBundle(stage, baseUsed);
    return true;
}

} // namespace

int runDist(const DistOptions& options) {
    const fs::path gameDir = options.gameDir;
    GameInfo game;
    if (!readTitle(gameDir, game.title)) return 1;
    // A given --name is used as it is, and validName still checks it.
    game.name = options.name.empty() ? nameFromTitle(game.title) : options.name;
    if (game.title.empty()) game.title = game.name;
    if (!validName(game.name)) {
        std::fprintf(stderr, "qlpak: --name %s: use letters, digits and . _ + - only\n", game.name.c_str());
        return 2;
    }
    // Linux keeps at most 15 characters of a process name, so a longer launcher name shows cut
    // short.
    if (game.name.size() > 15)
        std::printf("note: process lists show the first 15 letters of %s; --name gives a shorter name\n",
                    game.name.c_str());
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    const fs::path out = fs::absolute(options.outDir, ec);
    // Checked before the build starts, so a folder that may not be replaced fails at once rather
    // than after packaging.
    if (!mayReplace(out / game.name)) return 1;
    // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is
    // passed. The leading dot hides the stage in the output folder.
    std::string stageName = (out / ("." + game.name + ".tmp-XXXXXX")).string();
    if (ec || !mkdtemp(stageName.data())) {
        std::fprintf(stderr, "qlpak: cannot create a folder in %s\n", options.outDir.c_str());
        return 1;
    }
    const fs::path stage = stageName;
    const fs::path target = out / game.name;
    const fs::path archive = out / (game.name + "-linux-x86_64.tar.gz");
    // The archive is written only after the target is in place, because tar reads out/<name>.
    const bool ok =
        buildStage(options, game, stage) && putInPlace(stage, target) && writeTarGz(out, game.name, archive);
    // After a successful rename the stage no longer exists and this does nothing. After a failure
    // it removes the partial build.
    fs::remove_all(stage, ec);
    if (!ok) {
        std::fprintf(stderr, "qlpak: %s not shipped\n", game.name.c_str());
        return 1;
    }
    std::printf("%s\n%s: %ju bytes\n", target.c_str(), archive.c_str(),
                static_cast<uintmax_t>(fs::file_size(archive, ec)));
    return 0;
}

} // namespace qlpak
