/*
 * Decrypts a traditional-PKWARE-encrypted entry in place. A Keys object is seeded from the
 * password's bytes, and each cipher byte then yields a plain byte that advances the three keys, so
 * bytes must be decrypted strictly in order. Only the last of the 12 header bytes is checked; the
 * rest of the data is then shifted down over the header.
 */
#include "resources/zip/PkwareDecrypt.h"

#include <array>

namespace qle {

namespace {

const std::array<uint32_t, 256>& crcTable() {
    // Built once, on first use, and shared by every Keys object.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

class Keys {
public:
    explicit Keys(const std::string& password) : m_table(crcTable()) {
        for (char c : password)
            update(static_cast<uint8_t>(c));
    }
    uint8_t decryptByte(uint8_t cipher) {
        const uint32_t t = (m_k2 | 2u) & 0xFFFFu;
        const auto plain = static_cast<uint8_t>(cipher ^ static_cast<uint8_t>((t * (t ^ 1u)) >> 8));
        // The keys advance with the plain byte, not the cipher byte, so each output depends on all
        // earlier bytes.
        update(plain);
        return plain;
    }

private:
    uint32_t crc(uint32_t value, uint8_t byte) const {
        return m_table[(value ^ byte) & 0xFFu] ^ (value >> 8);
    }
    void update(uint8_t plain) {
        m_k0 = crc(m_k0, plain);
        m_k1 = (m_k1 + (m_k0 & 0xFFu)) * 134775813u + 1u;
        m_k2 = crc(m_k2, static_cast<uint8_t>(m_k1 >> 24));
    }

    const std::array<uint32_t, 256>& m_table;
    uint32_t m_k0 = 0x12345678u;
    uint32_t m_k1 = 0x23456789u;
    uint32_t m_k2 = 0x34567890u;
};

} // namespace

bool pkwareDecrypt(const std::string& password, uint8_t checkByteCrc, uint8_t checkByteTime,
                   std::string& data) {
    if (data.size() < kPkwareHeaderSize) return false;
    Keys keys(password);
    uint8_t last = 0;
    for (size_t i = 0; i < kPkwareHeaderSize; ++i)
        last = keys.decryptByte(static_cast<uint8_t>(data[i]));
    // On a failed check `data` is unchanged, since nothing has been written yet.
    if (last != checkByteCrc && last != checkByteTime) return false;
    // Writing to i-12 while reading i works in place because the write position always trails the
    // read position.
    for (size_t i = kPkwareHeaderSize; i < data.size(); ++i)
        data[i - kPkwareHeaderSize] = static_cast<char>(keys.decryptByte(static_cast<uint8_t>(data[i])));
    data.resize(data.size() - kPkwareHeaderSize);
    return true;
}

} // namespace qle
