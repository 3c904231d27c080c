#pragma once
// Game-file paths as the readers see them: forward slashes, relative to the game folder, without the
// GamePath::prefix. The first path component names the resource folder and therefore the package.
#include <string>

namespace qle {

// Back-slashes become forward slashes; a leading (normalised) GamePath::prefix is removed.
std::wstring normaliseResourcePath(const std::wstring& path);

// The package that holds a normalised path: pathPrefix + first component + ".qlpak"; empty when the path
// has no folder component.
std::wstring packageFileFor(const std::wstring& normalisedPath);

} // namespace qle
