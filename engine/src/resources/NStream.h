#pragma once
// Placeholder until the package reader lands: the text reader every script goes through.
#include <string>

namespace qle {

class NStream {
public:
    // Reads a UTF-8 text resource (path relative to the game folder, e.g. "Scripts/start.txt"); the output
    // is set only on success.
    static bool ReadTxtFile(const std::string& path, std::wstring& out);
};

} // namespace qle
