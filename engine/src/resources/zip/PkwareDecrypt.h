#pragma once
// Traditional PKWARE decryption of whole entries. libzip decrypts each byte through two calls into zlib's
// CRC routine, about half again as slow as this table-driven loop; stored and LZMA entries, which we finish
// ourselves anyway, use this instead. The cipher is byte-serial, so neither can go much faster.
#include <cstdint>
#include <string>

namespace qle {

constexpr size_t kPkwareHeaderSize = 12;

// Decrypts `data` (the 12-byte encryption header followed by the entry's data) in place and removes the
// header. False when the header's check byte matches neither checkByteCrc nor checkByteTime: the password
// is wrong (a wrong password passes this check about once in 128 tries; the CRC catches those later).
bool pkwareDecrypt(const std::string& password, uint8_t checkByteCrc, uint8_t checkByteTime,
                   std::string& data);

} // namespace qle
