// UTF-8 <-> wide conversion for the whole engine (the support helpers NHelper::ws2s and s2ws forward here).
#include "platform/Utf8.h"

#include <cstdint>

namespace qle::platform {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Writes cp at p (room for four bytes); returns the end.
char* encode(char* p, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

// Decodes one code point starting at text[i]; advances i past it. Malformed sequences (bad lead byte,
// truncated, overlong, surrogates, beyond U+10FFFF) consume one byte and yield U+FFFD.
char32_t decodeOne(const char* text, size_t size, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + static_cast<size_t>(extra) >= size) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + static_cast<size_t>(k));
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}
} // namespace

std::string toUtf8(const std::wstring& text) {
    std::string out;
    appendUtf8(out, text);
    return out;
}

void appendUtf8(std::string& out, std::wstring_view text) {
    // Room for the longest form, then cut to what was written: one size check for the whole text instead
    // of one a byte (the log writer converts every line).
    const size_t start = out.size();
    out.resize(start + text.size() * 4);
    char* const begin = &out[0];
    char* p = begin + start;
    for (wchar_t c : text) {
        if (static_cast<uint32_t>(c) < 0x80)
            *p++ = static_cast<char>(c);
        else
            p = encode(p, static_cast<char32_t>(c));
    }
    out.resize(static_cast<size_t>(p - begin));
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    assignFromUtf8(text.data(), text.size(), out);
    return out;
}

void assignFromUtf8(const char* text, size_t size, std::wstring& out) {
    out.clear();
    out.reserve(size);
    for (size_t i = 0; i < size;)
        out += static_cast<wchar_t>(decodeOne(text, size, i));
}

} // namespace qle::platform
