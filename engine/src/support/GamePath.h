#pragma once
// The prefix of every game-file path ("" or "../" when the current directory contains "Dlls"). Start-up
// decides it once; the resources and the log read it from here, so they need nothing above the support
// layer. The registry's Services::pathPrefix names the same string.
#include <string>

namespace qle {

struct GamePath {
    static std::wstring prefix;
};

} // namespace qle
