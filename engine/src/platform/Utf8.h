#pragma once
// UTF-8 <-> wide (UTF-32). Never throw: invalid input becomes U+FFFD.
#include <string>

namespace qle::platform {

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

} // namespace qle::platform
