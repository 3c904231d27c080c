#pragma once
// The picture size an image file declares in its header, read before the file is decoded: a few bytes can
// declare a picture of hundreds of megabytes that the decoder would allocate and fill (from nothing) before
// the texture is refused anyway.
#include <cstdint>
#include <string>

namespace qle {

// Pictures with more pixels than this are refused (a 8192 x 8192 picture, 256 MB decoded).
constexpr uint64_t kMaxImagePixels = 8192ull * 8192ull;
// Nor may a picture declare more pixels than this per byte of its file. No format packs more: deflate
// stops at about 1,000 bytes per byte (a PNG pixel is at least one byte), LZW at about 4,000 pixels per
// 12-bit code, a JPEG block of 64 pixels takes a few bits. The decoder allocates the declared picture and
// reads on past the end of a short file: 20 bytes of TGA header declaring 4197 x 11776 pixels took it
// seconds.
constexpr uint64_t kMaxPixelsPerFileByte = 4096;

// Width and height declared by the header at the start of an image file (PNG, BMP, GIF, JPEG, PSD, and TGA
// as the decoder tries it last). False when the bytes name no size this reader knows.
bool declaredImageSize(const std::string& head, uint32_t& width, uint32_t& height);

// True for a JPEG whose segments break, or end before any frame header, within the bytes given (wholeFile:
// head is the whole file, so running out of bytes counts too), a JPEG's start marker after 0xFF fill bytes
// included, and for bytes that are only fill bytes. The decoder must not see such a file: one of 73 bytes
// made it loop for good.
bool jpegWithoutFrame(const std::string& head, bool wholeFile);

// True for a PNG one of whose chunks (among those that start within head) declares more bytes than the
// file of fileSize bytes has left. The decoder allocates what a data chunk declares before reading it: a
// 91-byte file made it ask for 1.7 GB.
bool pngChunkPastEnd(const std::string& head, uint64_t fileSize);

} // namespace qle
