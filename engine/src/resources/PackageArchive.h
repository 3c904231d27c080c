#pragma once
// Reading entries of encrypted ZIP packages (<Folder>.qlpak). Each package file is opened once and kept open
// with libzip's name index; it is reopened when the file on disk changes (device, inode, size or
// modification time), so a rebuilt package is picked up without restarting the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qle {

// Entries larger than this are refused: the whole entry is held in memory.
constexpr uint64_t kMaxPackageEntrySize = 512ull * 1024 * 1024;

enum class EntryStatus {
    Ok,
    NoPackage,  // the package file does not exist or cannot be read
    BadPackage, // the file exists but is not a readable ZIP archive
    NoEntry,    // no entry of exactly that name
    NoReader,   // the entry cannot be opened (wrong password, unsupported method or encryption)
    ReadFailed, // the entry failed while being read (CRC, decompression, wrong password that passed the
                // check)
    TooLarge,   // larger than kMaxPackageEntrySize
};

struct EntryResult {
    EntryStatus status = EntryStatus::NoPackage;
    std::string reason; // human-readable cause for the failures after NoEntry; never contains the password
};

// Reads the whole decompressed entry `entryName` (UTF-8, exact case) of the package file `packageFile`
// (UTF-8 path) into `out`. `out` is changed only on success. Thread-safe.
EntryResult readPackageEntry(const std::string& packageFile, const std::string& entryName,
                             const std::string& password, std::string& out);

// The names of every entry of a package (exact case, as stored); false when it cannot be opened.
bool listPackageEntries(const std::string& packageFile, std::vector<std::string>& out);

// Closes every cached package (tests, shutdown).
void closeAllPackages();

// Decodes the raw (already decrypted) data of a ZIP entry stored with method 14 (LZMA): a 4-byte header,
// the 5 property bytes and the LZMA1 stream with or without an end marker. Checks the size and the CRC-32.
bool decodeZipLzma(const std::string& raw, uint64_t size, uint32_t crc, std::string& out,
                   std::string& reason);

const char* entryStatusText(EntryStatus status);

} // namespace qle
