#pragma once
// qlpak dist: a game made ready for players who have nothing installed. The folder <out>/<NAME>/ holds
//   NAME                 the launcher under the game's name (its run path: $ORIGIN/lib)
//   lib/                 libEngine.so, the plug-ins the game needs and every library they load that a base
//                        desktop may lack (each with the run path $ORIGIN): the movie decoder and FFmpeg
//                        only for movies or sound only FFmpeg decodes, the sound decoder only for MP3 or
//                        Opus; what was bundled and why is printed with its size
//   Config/, *.qlpak     the game: its configuration as it is, every resource folder as a package
//   NAME.desktop, NAME.png, README.txt, add-to-menu.sh
// and <out>/<NAME>-linux-x86_64.tar.gz packs that folder, byte for byte the same for the same inputs.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qlpak {

namespace fs = std::filesystem;

struct DistOptions {
    std::string gameDir = ".";
    std::string outDir;
    std::string name; // empty: made from the game's title
    std::string icon; // empty: made from the title picture
    bool quiet = false;
};

// Runs the whole command; the process exit code (0, 1 on failure, 2 on bad options).
int runDist(const DistOptions& options);

// --- the parts (Dist*.cpp) ---

// The files that make a game need an optional plug-in, as "Movies/intro.webm" or "BGM.qlpak: theme.mp3".
struct GameNeeds {
    std::vector<std::string> movies;       // the movie decoder and FFmpeg
    std::vector<std::string> ffmpegSounds; // sound only FFmpeg decodes (AAC/M4A, ...): the same
    std::vector<std::string> soundDecoder; // MP3 and Opus: the sound decoder (libmpg123, libopusfile)
};
GameNeeds scanGame(const fs::path& gameDir);

// True for a library every desktop has and that must come from the system: the C library family, the
// OpenGL/GLX/EGL driver libraries, the X11 client libraries and the sound-server client libraries.
bool isBaseLibrary(const std::string& soname);

// Copies into bundle/lib every library the given ELF files (paths relative to bundle) need, directly or
// through another copied library, except base libraries; sets every ELF's run path ($ORIGIN/lib for files
// at the top, $ORIGIN in lib/). The names of the base libraries they use are added to baseUsed.
bool bundleLibraries(const fs::path& bundle, const std::vector<std::string>& elfs,
                     std::set<std::string>& baseUsed);

// Removes debugging information from an ELF file (the engine's own files are built with it).
bool stripDebugInfo(const fs::path& file);

struct GameInfo {
    std::string title; // NovelTitle of Config.xml
    std::string name;  // the file name of the launcher, the archive and the desktop entry
};

bool writeIcon(const fs::path& gameDir, const std::string& givenIcon, const fs::path& target);
bool writeDesktopEntry(const GameInfo& game, const fs::path& target);
bool writePlayerReadme(const GameInfo& game, const fs::path& target);
// add-to-menu.sh: installs the desktop entry, with the folder's full path, and the icon for the player.
bool writeMenuScript(const GameInfo& game, const fs::path& target);

// <parent>/<folder> into archive as a gzip-compressed tar: entries sorted by name, owner and group 0, every
// time fixedFileTime(), no time in the gzip header.
bool writeTarGz(const fs::path& parent, const std::string& folder, const fs::path& archive);

} // namespace qlpak
