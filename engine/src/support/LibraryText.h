#pragma once
// Text helpers of the library log: library text is bytes in no promised encoding, and counts are read by
// people.
#include <cstdint>
#include <string>
#include <string_view>

namespace qle::librarytext {

// Appends bytes to out as valid UTF-8, one U+FFFD for each byte of a malformed sequence (a bad lead byte, a
// truncated or overlong sequence, a surrogate, beyond U+10FFFF), without converting the whole text to wide
// characters and back.
void appendValidUtf8(std::string& out, std::string_view bytes);

// 1234567 -> "1,234,567".
std::string groupDigits(uint64_t value);

} // namespace qle::librarytext
