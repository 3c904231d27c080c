/*
 * Holds the path settings that start-up fills in, and turns a game-relative name into a path to
 * write or read, choosing among the replay sandbox, the per-user folder and the game folder.
 */
#include "support/GamePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Utf8.h"

namespace qle {

std::wstring GamePath::prefix;
std::wstring GamePath::dataPrefix;
std::wstring GamePath::logName = L"debug.txt";
std::wstring GamePath::sandbox;

namespace {
bool g_prefixDetected = false;
} // namespace

void GamePath::detectPrefix() {
    // Later calls return at once, so prefix reflects the directory seen at the first call.
    if (g_prefixDetected) return;
    g_prefixDetected = true;
    char cwd[4096] = "";
    if (getcwd(cwd, sizeof cwd) && std::string(cwd).find("Dlls") != std::string::npos) prefix = L"../";
}

namespace {
bool exists(const std::wstring& path) {
    struct stat st {};
    return stat(platform::toUtf8(path).c_str(), &st) == 0;
}
} // namespace

std::wstring GamePath::writable(const std::wstring& relative) {
    if (!sandbox.empty() && relative != logName) return sandbox + relative;
    return (dataPrefix.empty() ? prefix : dataPrefix) + relative;
}

std::wstring GamePath::readable(const std::wstring& relative) {
    // A replay starts from the player files its recording carries, and from no save slot.
    if (!sandbox.empty() && (exists(sandbox + relative) || relative.rfind(L"SaveData/", 0) == 0))
        return sandbox + relative;
    // With no separate per-user folder there is one place to look. Otherwise the per-user copy
    // wins when it exists, and a file never written there is still read from the game folder.
    if (dataPrefix.empty() || dataPrefix == prefix) return prefix + relative;
    const std::wstring own = dataPrefix + relative;
    if (exists(own)) return own;
    return prefix + relative;
}

} // namespace qle
