#pragma once
// String, token, number and colour helpers, and the engine-wide log call.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/LogSeverity.h"

namespace qle::NHelper {

// UTF-8 <-> wide (UTF-32). Never throw: invalid input becomes U+FFFD.
std::string ws2s(const std::wstring& text);
std::wstring s2ws(const std::string& text);

// White-space split of a script line (space, tab, LF, VT, FF, CR).
std::vector<std::wstring> tokenize(const std::wstring& line);
std::wstring joinTokens(const std::vector<std::wstring>& tokens);

// True when every token is a decimal integer that fits in 32 bits (optional sign when allowSign). A failing
// token logs "WARNING. TOKEN NOT A NUMBER: '<token>' script:<name> line:<n>" once per main-script line.
bool isNumber(const std::vector<std::wstring>& tokens, bool allowSign);
// Checked conversion used by every command: false (with the same warning) when the token is not a number
// that fits into a 32-bit integer. Never throws.
bool toInt(const std::wstring& token, int32_t& out, bool allowSign = true);
// The same conversion without the warning, for a token that may or may not be a number (an option).
bool quietInt(const std::wstring& token, int32_t& out, bool allowSign = true);

// "#RRGGBB" or three decimal tokens; (0, 0, 0) otherwise.
std::array<int, 3> parseRGB(const std::vector<std::wstring>& tokens);

// Bracket every release of textures, fonts or entities. No-ops on X11 (the layout belongs to the session).
void forceUSKeyboardLayout();
void restoreKeyboardLayout();

// printf-style log call with a wide format: %s takes a wide string (const wchar_t*), %c a wide character,
// %i/%d an int, %f a double. Formats on the calling thread (any thread) and queues the text for the log
// worker, which writes debug.txt. The severity decides what else happens (support/LogSeverity.h); the text
// is written as it is. Never throws. See support/DebugLog.h for closing and flushing.
void OutputDebugStringN(Severity severity, const wchar_t* format, ...);

} // namespace qle::NHelper
