#pragma once
// Inside the package reader plug-in: what its parts share.
#include <cstdint>
#include <string>

#include "resources/PackageArchive.h"

namespace qle {

// Decodes the raw (already decrypted) data of a ZIP entry stored with method 14 (LZMA): a 4-byte header,
// the 5 property bytes and the LZMA1 stream with or without an end marker. Checks the size and the CRC-32.
bool decodeZipLzma(const std::string& raw, uint64_t size, uint32_t crc, std::string& out,
                   std::string& reason);

} // namespace qle
