#pragma once
// The script checker for game authors: reads every script of a game the way the parser and the command
// table would, and reports what would go wrong in play (unknown commands, token counts, missing scripts,
// bookmarks and resource files, letter-case mismatches, numbers that are not numbers, open text blocks)
// without running anything.
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/NovelCommands.h"

namespace qle::check {

struct Finding {
    std::wstring file; // "Scripts/name.txt"
    int line = 0;
    bool error = true; // false: a warning
    std::wstring message;
};

// Which game files exist, from the resource folders and the packages; built once per folder on demand.
class ResourceIndex {
public:
    enum class Lookup { found, otherCase, missing };
    // path: a game path such as "Images/bg/room.png". otherCase: the name as it exists.
    Lookup find(const std::wstring& path, std::wstring& otherCase);
    // Adds a file as if it existed (tests and benchmarks without a folder).
    void add(const std::wstring& path);

private:
    struct Folder {
        std::set<std::wstring> exact;
        std::unordered_map<std::wstring, std::wstring> folded; // lower case -> as written
    };
    Folder& folder(const std::wstring& name);
    std::map<std::wstring, Folder> m_folders;
};

// The scripts of a game: file name (without "Scripts/") -> text.
using ScriptSet = std::map<std::wstring, std::wstring>;

// What a music, sound or voice file is when the player cannot decode it ("MP3 audio"), from its first bytes;
// empty when it can (Ogg Vorbis, WAV, FLAC) or the file cannot be read.
std::wstring undecodableAudio(const std::wstring& path);

// Which library decodes the game's sound and movie files: one line per format that any file has, naming
// the library, its plug-in and the first files ("MP3 needs libmpg123 (libQuillaneSoundDecoder.so): ...").
std::vector<std::wstring> decoderLines();

// Compiling a game's shader for the check: notChecked (message: why) when no OpenGL is at hand (no display,
// or an X server without GLX); fails with the compiler's message.
enum class ShaderVerdict { compiles, fails, unreadable, notChecked };
ShaderVerdict compileGameShader(const std::wstring& path, std::wstring& message);

// Reads every script of the game in the current folder (loose Scripts/ files, then Scripts.qlpak).
ScriptSet readGameScripts();

// Checks scripts with a vocabulary; initialScript is where reachability starts; extraRoots are scripts
// the game starts by other means (the message-box script). Sorted by file and line.
std::vector<Finding> checkScripts(const ScriptSet& scripts, const std::wstring& initialScript,
                                  const std::vector<std::wstring>& extraRoots, NovelCommands& vocabulary,
                                  ResourceIndex& resources);

// The game files Config.xml names that play shows: the wait icon (GameSettings sysWaitInputIcon), which
// every line that waits for a click draws unless the scripts give a text box its own (textWaitIcon).
std::vector<Finding> checkConfigFiles(const std::wstring& waitIcon, const ScriptSet& scripts,
                                      NovelCommands& vocabulary, ResourceIndex& resources);

// "Scripts/a.txt:3: error: message", or one JSON object per finding.
std::wstring formatFinding(const Finding& finding, bool json);

} // namespace qle::check
