#pragma once
// Reading entries of encrypted ZIP packages (<Folder>.qlpak). The reading itself is done by the package
// reader plug-in (resources/zip/, libQuillanePackageReader.so), loaded when the first package file is met:
// libzip and the OpenSSL library it brings cost start-up time and about 1.6 MB of memory, which a game
// played from folders does not need.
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

const char* entryStatusText(EntryStatus status);

// What the plug-in implements. Thread-safe.
class PackageReader {
public:
    virtual ~PackageReader() = default;
    virtual EntryResult read(const std::string& packageFile, const std::string& entryName,
                             const std::string& password, std::string& out) = 0;
    virtual bool list(const std::string& packageFile, std::vector<std::string>& out) = 0;
    virtual void closeAll() = 0;
};
using GetPackageReaderFn = PackageReader* (*)();
constexpr const char* kGetPackageReaderSymbol = "quillanePackageReader";

} // namespace qle
