#pragma once
// The debugger output: standard error on Linux.
#include <string>

namespace qle::platform {
void debugOutput(const std::string& utf8Text);
void debugOutput(const std::wstring& text);
} // namespace qle::platform
