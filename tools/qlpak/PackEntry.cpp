// The traditional PKWARE cipher starts every entry with 12 header bytes that are encrypted like the data and
// change the key stream from there on; libzip fills 11 of them with random bytes, so two builds of the same
// files never matched. Here they are the first 11 bytes of SHA-256 over the password, the entry's name and
// its content: still unknown without the password, still different for every different file (the key stream
// of one entry says nothing about another's), and the same for the same file, which only tells that a file
// did not change between two releases. The 12th byte is the high byte of the CRC, as the format wants.
#include "PackEntry.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace qlpak {

namespace {

constexpr size_t kHeaderSize = 12;

class CipherKeys {
public:
    explicit CipherKeys(const std::string& password) {
        for (char c : password)
            update(static_cast<uint8_t>(c));
    }
    uint8_t encrypt(uint8_t plain) {
        const uint32_t t = (m_k2 | 2u) & 0xFFFFu;
        const auto cipher = static_cast<uint8_t>(plain ^ static_cast<uint8_t>((t * (t ^ 1u)) >> 8));
        update(plain);
        return cipher;
    }

private:
    static uint32_t crc(uint32_t value, uint8_t byte) {
        return static_cast<uint32_t>(get_crc_table()[(value ^ byte) & 0xFFu]) ^ (value >> 8);
    }
    void update(uint8_t plain) {
        m_k0 = crc(m_k0, plain);
        m_k1 = (m_k1 + (m_k0 & 0xFFu)) * 134775813u + 1u;
        m_k2 = crc(m_k2, static_cast<uint8_t>(m_k1 >> 24));
    }
    uint32_t m_k0 = 0x12345678u;
    uint32_t m_k1 = 0x23456789u;
    uint32_t m_k2 = 0x34567890u;
};

bool headerBytes(const std::string& password, const std::string& name, const std::string& content,
                 unsigned char (&digest)[EVP_MAX_MD_SIZE]) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    const std::string prefix = password + '\0' + name + '\0';
    return ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), prefix.data(), prefix.size()) == 1 &&
           EVP_DigestUpdate(ctx.get(), content.data(), content.size()) == 1 &&
           EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1 && length >= kHeaderSize;
}

// Raw deflate (no zlib header), as ZIP stores it, at the strongest level.
bool deflateRaw(const std::string& in, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

struct EntrySource {
    std::string path, name, password;
    uint64_t size = 0;
    time_t mtime = 0;
    std::string data; // header and encrypted deflated content, while libzip has the source open
    size_t offset = 0;
    bool encoded = false;
    uint32_t crc = 0;
    uint64_t compSize = 0;
    zip_error_t error{};

    bool encode() {
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return false;
        if (content.size() != size) return false; // changed while the package was built
        crc = static_cast<uint32_t>(
            crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()), content.size()));
        unsigned char digest[EVP_MAX_MD_SIZE];
        std::string deflated;
        if (!headerBytes(password, name, content, digest) || !deflateRaw(content, deflated)) return false;
        content = std::string();
        CipherKeys keys(password);
        data.resize(kHeaderSize + deflated.size());
        for (size_t i = 0; i + 1 < kHeaderSize; ++i)
            data[i] = static_cast<char>(keys.encrypt(digest[i]));
        data[kHeaderSize - 1] = static_cast<char>(keys.encrypt(static_cast<uint8_t>(crc >> 24)));
        for (size_t i = 0; i < deflated.size(); ++i)
            data[kHeaderSize + i] = static_cast<char>(keys.encrypt(static_cast<uint8_t>(deflated[i])));
        compSize = data.size();
        encoded = true;
        return true;
    }

    zip_int64_t stat(void* out) {
        auto* st = static_cast<zip_stat_t*>(out);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        st->size = size;
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_TRAD_PKWARE;
        st->mtime = mtime;
        if (encoded) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->crc = crc;
            st->comp_size = compSize;
        }
        return sizeof(zip_stat_t);
    }
};

zip_int64_t sourceCallback(void* state, void* buffer, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<EntrySource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!s->encode()) {
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const size_t n = std::min<size_t>(length, s->data.size() - s->offset);
        std::copy_n(s->data.data() + s->offset, n, static_cast<char*>(buffer));
        s->offset += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        s->data = std::string();
        return 0;
    case ZIP_SOURCE_STAT:
        return s->stat(buffer);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, buffer, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

time_t fixedFileTime() {
    constexpr time_t kDefault = 946684800;  // 2000-01-01 00:00 UTC
    constexpr time_t kZipEpoch = 315532800; // 1980-01-01 00:00 UTC
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch) return kDefault;
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    return *end == '\0' && value >= kZipEpoch && value < 4102444800LL ? static_cast<time_t>(value) : kDefault;
}

zip_source_t* encryptedEntrySource(zip_t* archive, const std::string& path, const std::string& name,
                                   const std::string& password, uint64_t size) {
    auto* state = new EntrySource;
    state->path = path;
    state->name = name;
    state->password = password;
    state->size = size;
    state->mtime = fixedFileTime();
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, sourceCallback, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

} // namespace qlpak
