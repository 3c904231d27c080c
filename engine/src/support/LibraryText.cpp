/*
 * Checks UTF-8 one sequence at a time, copying each unbroken valid run with a single append and
 * putting U+FFFD where a sequence fails, and groups decimal digits in threes.
 */
#include "support/LibraryText.h"

namespace qle::librarytext {

namespace {
// Length of the valid sequence starting at s[0], or 0 when it is malformed.
size_t validSequence(const unsigned char* s, size_t left) {
    const unsigned char c = s[0];
    size_t n = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, code = c & 0x07u;
    } else {
        return 0;
    }
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (s[i] & 0x3Fu);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), surrogates (ED A0 80 gives 0xD800)
    // and values past U+10FFFF (F4 90 80 80).
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}
} // namespace

void appendValidUtf8(std::string& out, std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t run = 0; // start of the valid bytes not yet appended
    size_t i = 0;
    while (i < size) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t n = validSequence(s + i, size - i);
        if (n != 0) {
            i += n;
            continue;
        }
        out.append(bytes.data() + run, i - run);
        out += "\xEF\xBF\xBD";
        // Only the failing byte is skipped, so each continuation byte after it gets its own
        // U+FFFD: "\xE2\x82" yields two.
        run = ++i;
    }
    out.append(bytes.data() + run, size - run);
}

std::string groupDigits(uint64_t value) {
    std::string digits = std::to_string(value);
    // Inserting from the right keeps earlier offsets valid: "1234567" gets a comma at 4, then at
    // 1.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace qle::librarytext
