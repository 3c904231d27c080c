// The package reader plug-in (libQuillanePackageReader.so): encrypted ZIP packages read with libzip.
// Each package file is opened once and kept open with libzip's name index; it is reopened when the file
// on disk changes (device, inode, size or modification time), so a rebuilt package is picked up without
// restarting the game.
#include "resources/zip/ZipPackages.h"

#include <lzma.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <new>

#include "resources/zip/PkwareDecrypt.h"

namespace qle {

namespace {

// Identity of a package file on disk; any change means the archive must be reopened.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && mtimeSec == o.mtimeSec &&
               mtimeNsec == o.mtimeNsec;
    }
};

bool identify(const std::string& file, FileIdentity& id) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino, st.st_size, static_cast<long>(st.st_mtim.tv_sec),
          static_cast<long>(st.st_mtim.tv_nsec)};
    return true;
}

class Package {
public:
    Package(zip_t* archive, const FileIdentity& id) : m_archive(archive), m_identity(id) {}
    ~Package() { zip_discard(m_archive); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const FileIdentity& identity() const { return m_identity; }
    EntryResult read(const std::string& name, const std::string& password, std::string& out);
    std::vector<std::string> names();

private:
    EntryResult readDecompressed(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                                 std::string& out);
    EntryResult readLzma(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                         std::string& out);
    EntryResult readDirect(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                           std::string& out);

    zip_t* m_archive;
    FileIdentity m_identity;
    std::mutex m_mutex; // a zip_t is not safe to use from two threads at once
};

EntryResult fail(EntryStatus status, std::string reason) {
    return {status, std::move(reason)};
}

// Sizes recorded in an archive are only its claims: buffers grow in steps of this much as data really
// arrives, so a small damaged package cannot make the reader allocate and clear hundreds of megabytes.
constexpr uint64_t kReadStep = 1 << 20;

// Reads up to `want` more bytes onto the end of buffer; the number read, or -1 (reason set).
zip_int64_t readMore(zip_file_t* file, uint64_t want, std::string& buffer, std::string& reason) {
    const size_t at = buffer.size();
    buffer.resize(at + static_cast<size_t>(std::min(want, kReadStep)));
    const zip_int64_t n = zip_fread(file, buffer.data() + at, buffer.size() - at);
    buffer.resize(at + static_cast<size_t>(std::max<zip_int64_t>(n, 0)));
    if (n < 0) reason = zip_file_strerror(file);
    return n;
}

// Reads from an open entry until the end; libzip checks the CRC (and the size) when the end is reached,
// so the final zero-byte read matters. One spare byte beyond `limit` reveals excess data.
bool readAll(zip_file_t* file, uint64_t limit, std::string& buffer, std::string& reason) {
    buffer.clear();
    for (;;) {
        if (buffer.size() > limit) {
            reason = "entry larger than its recorded size";
            return false;
        }
        const zip_int64_t n = readMore(file, limit + 1 - buffer.size(), buffer, reason);
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

// Reads exactly `size` bytes and stops before the end: for stored entries libzip checks its CRC on the raw
// bytes when the end is reached, which fails for encrypted data. The caller checks the CRC itself.
bool readExactly(zip_file_t* file, uint64_t size, std::string& buffer, std::string& reason) {
    buffer.clear();
    while (buffer.size() < size) {
        const zip_int64_t n = readMore(file, size - buffer.size(), buffer, reason);
        if (n < 0) return false;
        if (n == 0) {
            reason = "entry shorter than its recorded size";
            return false;
        }
    }
    return true;
}

using EntryFile = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;

// The open entry is closed on every way out, an allocation failure while reading included.
EntryFile openEntry(zip_t* archive, zip_uint64_t index, zip_flags_t flags, const std::string& password,
                    std::string& reason) {
    EntryFile file(zip_fopen_index_encrypted(archive, index, flags, password.c_str()), zip_fclose);
    if (!file) {
        reason = zip_strerror(archive);
        zip_error_clear(archive);
    }
    return file;
}

EntryResult Package::readDecompressed(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                                      std::string& out) {
    std::string reason;
    EntryFile file = openEntry(m_archive, index, 0, password, reason);
    if (!file) return fail(EntryStatus::NoReader, reason);
    std::string buffer;
    const bool ok = readAll(file.get(), st.size, buffer, reason);
    file.reset();
    if (!ok) return fail(EntryStatus::ReadFailed, reason);
    if (buffer.size() != st.size)
        return fail(EntryStatus::ReadFailed, "entry shorter than its recorded size");
    out.swap(buffer);
    return {EntryStatus::Ok, {}};
}

EntryResult Package::readLzma(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                              std::string& out) {
    if (st.comp_size > kMaxPackageEntrySize) return fail(EntryStatus::TooLarge, "entry too large");
    std::string reason;
    // ZIP_FL_COMPRESSED: libzip decrypts but leaves the LZMA data (and the CRC check) to us.
    EntryFile file = openEntry(m_archive, index, ZIP_FL_COMPRESSED, password, reason);
    if (!file) return fail(EntryStatus::NoReader, reason);
    std::string raw;
    const bool ok = readAll(file.get(), st.comp_size, raw, reason);
    file.reset();
    if (!ok) return fail(EntryStatus::ReadFailed, reason);
    std::string decoded;
    if (!decodeZipLzma(raw, st.size, st.crc, decoded, reason)) return fail(EntryStatus::ReadFailed, reason);
    out.swap(decoded);
    return {EntryStatus::Ok, {}};
}

// The check byte traditional encryption derives from the DOS modification time (writers that stream the
// data use it instead of the CRC), computed from libzip's time_t the way libzip's own check does.
uint8_t timeCheckByte(time_t mtime) {
    struct tm local {};
    localtime_r(&mtime, &local);
    const unsigned dostime = (static_cast<unsigned>(local.tm_hour) << 11) |
                             (static_cast<unsigned>(local.tm_min) << 5) |
                             (static_cast<unsigned>(local.tm_sec) >> 1);
    return static_cast<uint8_t>(dostime >> 8);
}

// Stored and LZMA entries: the raw bytes from libzip, decrypted, checked and decoded here.
EntryResult Package::readDirect(zip_uint64_t index, const zip_stat_t& st, const std::string& password,
                                std::string& out) {
    if (st.comp_size > kMaxPackageEntrySize + kPkwareHeaderSize)
        return fail(EntryStatus::TooLarge, "entry too large");
    std::string reason;
    EntryFile file = openEntry(m_archive, index, ZIP_FL_COMPRESSED | ZIP_FL_ENCRYPTED, password, reason);
    if (!file) return fail(EntryStatus::NoReader, reason);
    std::string data;
    const bool ok = readExactly(file.get(), st.comp_size, data, reason);
    file.reset();
    if (!ok) return fail(EntryStatus::ReadFailed, reason);
    if (st.encryption_method == ZIP_EM_TRAD_PKWARE &&
        !pkwareDecrypt(password, static_cast<uint8_t>(st.crc >> 24), timeCheckByte(st.mtime), data))
        return fail(EntryStatus::NoReader, "Wrong password provided");
    if (st.comp_method == ZIP_CM_LZMA) {
        std::string decoded;
        if (!decodeZipLzma(data, st.size, st.crc, decoded, reason))
            return fail(EntryStatus::ReadFailed, reason);
        out.swap(decoded);
        return {EntryStatus::Ok, {}};
    }
    if (data.size() != st.size) return fail(EntryStatus::ReadFailed, "entry size does not match its header");
    if (lzma_crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0) != st.crc)
        return fail(EntryStatus::ReadFailed, "CRC error");
    out.swap(data);
    return {EntryStatus::Ok, {}};
}

EntryResult Package::read(const std::string& name, const std::string& password, std::string& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without ZIP_FL_NOCASE libzip answers from its hash of entry names: exact case, no directory scan.
    const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), 0);
    if (index < 0) {
        zip_error_clear(m_archive);
        return fail(EntryStatus::NoEntry, {});
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        std::string reason = zip_strerror(m_archive);
        zip_error_clear(m_archive);
        return fail(EntryStatus::NoReader, reason);
    }
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if ((st.valid & needed) != needed) return fail(EntryStatus::NoReader, "entry header incomplete");
    if (st.size > kMaxPackageEntrySize) return fail(EntryStatus::TooLarge, "entry too large");
    const auto at = static_cast<zip_uint64_t>(index);
    const bool ownDecryption =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && (st.valid & ZIP_STAT_MTIME) &&
        (st.encryption_method == ZIP_EM_NONE || st.encryption_method == ZIP_EM_TRAD_PKWARE);
    if (ownDecryption && (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_LZMA))
        return readDirect(at, st, password, out);
    // libzip (1.7) turns down a method it cannot handle only after building part of its reader, and does
    // not free that part: such entries are refused before it is asked.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(st.encryption_method, 0))
        return fail(EntryStatus::NoReader,
                    "unsupported encryption method " + std::to_string(st.encryption_method));
    // Other encryption methods (AES) are left to libzip; LZMA data is still decoded here.
    if (st.comp_method == ZIP_CM_LZMA) return readLzma(at, st, password, out);
    if (!zip_compression_method_supported(st.comp_method, 0))
        return fail(EntryStatus::NoReader,
                    "unsupported compression method " + std::to_string(st.comp_method));
    return readDecompressed(at, st, password, out);
}

std::vector<std::string> Package::names() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), 0))
            out.emplace_back(name);
    return out;
}

class PackageCache {
public:
    static PackageCache& instance() {
        static PackageCache cache;
        return cache;
    }

    std::shared_ptr<Package> acquire(const std::string& file, EntryResult& failure) {
        FileIdentity id;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!identify(file, id)) {
            m_open.erase(file);
            failure = fail(EntryStatus::NoPackage, {});
            return nullptr;
        }
        auto found = m_open.find(file);
        if (found != m_open.end() && found->second->identity() == id) return found->second;
        if (found != m_open.end()) m_open.erase(found);
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
        if (!archive) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            failure = fail(error == ZIP_ER_OPEN || error == ZIP_ER_NOENT ? EntryStatus::NoPackage
                                                                         : EntryStatus::BadPackage,
                           zip_error_strerror(&ze));
            zip_error_fini(&ze);
            return nullptr;
        }
        auto package = std::make_shared<Package>(archive, id);
        m_open[file] = package;
        return package;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.clear();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Package>> m_open;
};

class ZipPackageReader : public PackageReader {
public:
    EntryResult read(const std::string& packageFile, const std::string& entryName,
                     const std::string& password, std::string& out) override {
        EntryResult failure;
        std::shared_ptr<Package> package = PackageCache::instance().acquire(packageFile, failure);
        if (!package) return failure;
        try {
            return package->read(entryName, password, out);
        } catch (const std::bad_alloc&) {
            // A large entry on a machine short of memory: a failed read, not the end of the game.
            return fail(EntryStatus::ReadFailed, "not enough memory for the entry");
        }
    }
    bool list(const std::string& packageFile, std::vector<std::string>& out) override {
        EntryResult failure;
        std::shared_ptr<Package> package = PackageCache::instance().acquire(packageFile, failure);
        if (!package) return false;
        out = package->names();
        return true;
    }
    void closeAll() override { PackageCache::instance().clear(); }
};

} // namespace

} // namespace qle

// The plug-in's entry point: the engine finds it by name with dlsym.
extern "C" __attribute__((visibility("default"))) qle::PackageReader* quillanePackageReader() {
    static qle::ZipPackageReader reader;
    return &reader;
}
