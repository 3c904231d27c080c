/*
 * Puts game paths into the readers' form and maps them to their package; run normaliseResourcePath
 * first, since packageFileFor splits at the first forward slash.
 */
#include "resources/PackagePath.h"

#include <algorithm>

#include "support/GamePath.h"

namespace qle {

namespace {
std::wstring forwardSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}
} // namespace

std::wstring normaliseResourcePath(const std::wstring& path) {
    std::wstring result = forwardSlashes(path);
    const std::wstring prefix = forwardSlashes(GamePath::prefix);
    if (!prefix.empty() && result.compare(0, prefix.size(), prefix) == 0) result.erase(0, prefix.size());
    return result;
}

std::wstring packageFileFor(const std::wstring& normalisedPath) {
    const size_t slash = normalisedPath.find(L'/');
    // With no slash, or one at the start, there is no folder to name a package.
    if (slash == std::wstring::npos || slash == 0) return std::wstring();
    return GamePath::prefix + normalisedPath.substr(0, slash) + L".qlpak";
}

} // namespace qle
