#pragma once
// UTF-8 <-> wide (UTF-32). Never throw: invalid input becomes U+FFFD.
#include <string>
#include <string_view>

namespace qle::platform {

std::string toUtf8(const std::wstring& text);
// Appends the UTF-8 form of text to out (the log writer gathers many messages into one buffer).
void appendUtf8(std::string& out, std::wstring_view text);
std::wstring fromUtf8(const std::string& text);
// Decodes size bytes into out (its storage is reused). A malformed sequence never takes in an ASCII byte, so
// decoding a text piece by piece, cut before ASCII bytes, gives what decoding it whole gives.
void assignFromUtf8(const char* text, size_t size, std::wstring& out);

} // namespace qle::platform
