/*
 * Decides once per process where saves and settings go. If the game folder is writable nothing
 * changes. Otherwise a per-user folder is chosen under the XDG data root, named from the game's
 * title and a hash of the folder's absolute path, and GamePath::dataPrefix points there. The
 * outcome is recorded for redirected and announcement, which are meaningful only after choose has
 * run.
 */
#include "support/DataHome.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Utf8.h"
#include "support/FileRead.h"
#include "support/GamePath.h"

namespace qle::DataHome {

namespace fs = std::filesystem;

namespace {
bool g_chosen = false;
bool g_redirected = false;
std::string g_announcement;

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A short, stable name for a game folder's path: two copies of one game in different places keep apart.
std::string pathHash(const std::string& path) {
    // These are the FNV-1a 64-bit offset basis and prime.
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[9];
    // The 64-bit hash is folded to 32 bits and printed as eight hex digits, filling text with its
    // terminating zero.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
    return text;
}

// The title as a folder name: no separators, no control characters, no leading dot, at most 64 bytes.
std::string folderName(const std::string& title) {
    std::string name;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        // Only the first character is tested for a dot, so ".." becomes "_.".
        const bool bad = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F || (name.empty() && c == '.');
        name += bad ? '_' : c;
    }
    if (name.size() > 64) {
        name.resize(64);
        // A cut at 64 bytes may split a UTF-8 character: continuation bytes are dropped, then the
        // lead byte. For example, 63 ASCII bytes plus "é" (two bytes) is cut to 64 bytes, which
        // leaves the lead byte, and that byte is removed to give 63.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
    }
    return name.empty() ? "game" : name;
}

std::string userDataRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only absolute values are used, and a relative XDG_DATA_HOME or HOME is ignored.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir) + "/.local/share";
    // An empty result means no user folder can be chosen.
    return "";
}

std::string gameTitle(const std::string& gameFolder) {
    pugi::xml_document doc;
    std::string reason;
    // A file that fails to load leaves doc empty, so the title is "" and folderName turns it into
    // "game".
    loadXmlFile(doc, gameFolder + "/Config/Config.xml", reason);
    return doc.child("Tessary").child("Settings").attribute("NovelTitle").as_string();
}
} // namespace

bool folderWritable(const std::string& gameFolder) {
    // Writes are made by renaming a new file into place, so writing a folder is all that is needed; access()
    // also answers for read-only mounts (EROFS).
    if (access(gameFolder.c_str(), W_OK | X_OK) != 0) return false;
    const std::string saves = gameFolder + "/SaveData";
    // SaveData is tested only if it exists, since otherwise it will be created inside a folder
    // already known to be writable.
    return !isDirectory(saves) || access(saves.c_str(), W_OK | X_OK) == 0;
}

std::string userFolderFor(const std::string& absoluteGameFolder, const std::string& title) {
    const std::string root = userDataRoot();
    if (root.empty()) return "";
    // For example, the result looks like "<root>/quillane/My Game-1a2b3c4d/", with a trailing
    // slash so that file names can be appended directly.
    return root + "/quillane/" + folderName(title) + "-" + pathHash(absoluteGameFolder) + "/";
}

void choose() {
    // Later calls return at once, so the first call fixes the choice for the process.
    if (g_chosen) return;
    g_chosen = true;
    GamePath::detectPrefix();
    std::error_code ec;
    const std::string game = platform::toUtf8(GamePath::prefix.empty() ? L"." : GamePath::prefix);
    // Any error leaves absolute empty, and it is used only in messages and in the hash.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(game, ec), ec);
    // A writable game folder means no redirection and no announcement.
    if (folderWritable(game)) return;
    const std::string folder = userFolderFor(absolute.string(), gameTitle(game));
    // The comma operator creates the folder first, then tests whether it exists as a folder,
    // whatever create_directories reported.
    if (folder.empty() || (fs::create_directories(folder, ec), !isDirectory(folder)) ||
        access(folder.c_str(), W_OK | X_OK) != 0) {
        g_announcement = "The game folder " + absolute.string() + " cannot be written, nor can " +
                         (folder.empty() ? std::string("a folder in the home directory") : folder) +
                         ": saves and settings will not be kept.";
        return;
    }
    g_redirected = true;
    // From here on, data paths resolve under the per-user folder.
    GamePath::dataPrefix = platform::fromUtf8(folder);
    g_announcement = "The game folder " + absolute.string() +
                     " cannot be written: saves, settings and debug.txt go to " + folder;
}

bool redirected() {
    return g_redirected;
}

const std::string& announcement() {
    return g_announcement;
}

} // namespace qle::DataHome
