#include "resources/ImageHeader.h"

#include <cstdlib>

namespace qle {

namespace {

uint32_t byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}
uint32_t le16(const std::string& s, size_t i) {
    return byteAt(s, i) | byteAt(s, i + 1) << 8;
}
uint32_t be16(const std::string& s, size_t i) {
    return byteAt(s, i) << 8 | byteAt(s, i + 1);
}
uint32_t le32(const std::string& s, size_t i) {
    return le16(s, i) | le16(s, i + 2) << 16;
}
uint32_t be32(const std::string& s, size_t i) {
    return be16(s, i) << 16 | be16(s, i + 2);
}
bool startsWith(const std::string& s, const char* magic, size_t n) {
    return s.size() >= n && s.compare(0, n, magic, n) == 0;
}

// Where a JPEG's segments begin (just past its start-of-image marker), or 0 when s does not start as one.
// The decoder skips a run of 0xFF fill bytes before that marker, so this does too.
size_t jpegSegmentsAt(const std::string& s) {
    size_t at = 0;
    while (at < s.size() && byteAt(s, at) == 0xFF)
        ++at;
    return at >= 1 && at < s.size() && byteAt(s, at) == 0xD8 ? at + 1 : 0;
}

// Bytes that are all 0xFF: the decoder would read on past them looking for the start-of-image marker.
bool onlyFillBytes(const std::string& s) {
    return !s.empty() && s.find_first_not_of('\xFF') == std::string::npos;
}

// The first start-of-frame segment of a JPEG stream holds its size.
bool jpegSize(const std::string& s, uint32_t& width, uint32_t& height) {
    size_t at = jpegSegmentsAt(s);
    if (at == 0) return false;
    while (at + 9 <= s.size()) {
        if (byteAt(s, at) != 0xFF) return false;
        const uint32_t marker = byteAt(s, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            height = be16(s, at + 5);
            width = be16(s, at + 7);
            return true;
        }
        at += 2 + be16(s, at + 2);
    }
    return false;
}

// TGA has no signature: the decoder takes a file as TGA when its type fields are plausible.
bool tgaSize(const std::string& s, uint32_t& width, uint32_t& height) {
    // The header has 18 bytes, but the decoder reads a missing last one (the descriptor) as 0.
    if (s.size() < 17 || byteAt(s, 1) > 1) return false;
    const uint32_t type = byteAt(s, 2), bits = byteAt(s, 16);
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    if (!knownType || !knownBits) return false;
    width = le16(s, 12);
    height = le16(s, 14);
    return true;
}

} // namespace

bool jpegWithoutFrame(const std::string& s, bool wholeFile) {
    if (onlyFillBytes(s)) return true;
    size_t at = jpegSegmentsAt(s);
    if (at == 0) return false;
    while (at + 4 <= s.size()) {
        if (byteAt(s, at) != 0xFF) return true;
        const uint32_t marker = byteAt(s, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return false;
        if (marker == 0xDA || marker == 0xD9) return true; // scan data or the end before any frame
        at += 2 + be16(s, at + 2);
    }
    return wholeFile;
}

bool pngChunkPastEnd(const std::string& s, uint64_t fileSize) {
    if (!startsWith(s, "\x89PNG\r\n\x1a\n", 8)) return false;
    // Each chunk: length, type, data, checksum.
    for (uint64_t at = 8; at + 8 <= s.size();) {
        const uint64_t end = at + 12 + be32(s, static_cast<size_t>(at));
        if (end > fileSize) return true;
        if (s.compare(static_cast<size_t>(at) + 4, 4, "IEND") == 0) return false;
        at = end;
    }
    return false;
}

bool declaredImageSize(const std::string& s, uint32_t& width, uint32_t& height) {
    if (startsWith(s, "\x89PNG\r\n\x1a\n", 8) && s.size() >= 24) {
        width = be32(s, 16);
        height = be32(s, 20);
        return true;
    }
    if (startsWith(s, "BM", 2) && s.size() >= 26) {
        if (le32(s, 14) == 12) {
            width = le16(s, 18);
            height = le16(s, 20);
        } else {
            width = le32(s, 18);
            height = static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(le32(s, 22)))));
        }
        return true;
    }
    if (startsWith(s, "GIF8", 4) && s.size() >= 10) {
        width = le16(s, 6);
        height = le16(s, 8);
        return true;
    }
    if (jpegSegmentsAt(s) != 0) return jpegSize(s, width, height);
    if (startsWith(s, "8BPS", 4) && s.size() >= 22) {
        height = be32(s, 14);
        width = be32(s, 18);
        return true;
    }
    return tgaSize(s, width, height);
}

} // namespace qle
