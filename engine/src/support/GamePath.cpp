#include "support/GamePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Utf8.h"

namespace qle {

std::wstring GamePath::prefix;
std::wstring GamePath::dataPrefix;
std::wstring GamePath::logName = L"debug.txt";

namespace {
bool g_prefixDetected = false;
} // namespace

void GamePath::detectPrefix() {
    if (g_prefixDetected) return;
    g_prefixDetected = true;
    char cwd[4096] = "";
    if (getcwd(cwd, sizeof cwd) && std::string(cwd).find("Dlls") != std::string::npos) prefix = L"../";
}

std::wstring GamePath::writable(const std::wstring& relative) {
    return (dataPrefix.empty() ? prefix : dataPrefix) + relative;
}

std::wstring GamePath::readable(const std::wstring& relative) {
    if (dataPrefix.empty() || dataPrefix == prefix) return prefix + relative;
    const std::wstring own = dataPrefix + relative;
    struct stat st {};
    if (stat(platform::toUtf8(own).c_str(), &st) == 0) return own;
    return prefix + relative;
}

} // namespace qle
