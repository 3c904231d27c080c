// libzip on our platform cannot decompress LZMA entries, so the reader takes their decrypted raw bytes and
// decodes them here with liblzma's raw LZMA1 decoder.
#include <lzma.h>

#include <algorithm>
#include <cstdlib>

#include "resources/zip/ZipPackages.h"

namespace qle {

namespace {
constexpr size_t kHeaderSize = 4; // LZMA SDK version (2 bytes) + size of the properties (2 bytes)
constexpr size_t kPropsSize = 5;
constexpr uint64_t kOutputStep = 1 << 20;

bool runDecoder(lzma_filter* filters, const std::string& raw, uint64_t size, std::string& out,
                std::string& reason) {
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&strm, filters) != LZMA_OK) {
        reason = "LZMA decoder could not be set up";
        return false;
    }
    std::string result;
    strm.next_in = reinterpret_cast<const uint8_t*>(raw.data()) + kHeaderSize + kPropsSize;
    strm.avail_in = raw.size() - kHeaderSize - kPropsSize;
    lzma_ret ret = LZMA_OK;
    // The output grows as the decoder fills it: the entry's recorded size is only the archive's claim, and
    // a few bytes of damaged data must not make the reader allocate and clear all of it first.
    while (ret == LZMA_OK && strm.total_out < size) {
        if (strm.avail_out == 0) {
            const size_t at = result.size();
            const size_t more = static_cast<size_t>(std::min<uint64_t>(kOutputStep, size - at));
            result.resize(at + more);
            strm.next_out = reinterpret_cast<uint8_t*>(result.data()) + at;
            strm.avail_out = more;
        }
        ret = lzma_code(&strm, LZMA_FINISH);
    }
    // With the size known the decoder may stop before seeing a trailing end marker; it has nothing to add.
    if (ret == LZMA_OK && strm.total_out == size) ret = LZMA_STREAM_END;
    const uint64_t produced = strm.total_out;
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END || produced != size) {
        reason = ret == LZMA_STREAM_END ? "LZMA data shorter than the entry size" : "LZMA data invalid";
        return false;
    }
    out.swap(result);
    return true;
}
} // namespace

bool decodeZipLzma(const std::string& raw, uint64_t size, uint32_t crc, std::string& out,
                   std::string& reason) {
    if (raw.size() < kHeaderSize + kPropsSize) {
        reason = "LZMA header truncated";
        return false;
    }
    const unsigned propsSize = static_cast<unsigned char>(raw[2]) | static_cast<unsigned char>(raw[3]) << 8;
    if (propsSize != kPropsSize) {
        reason = "LZMA properties invalid";
        return false;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr,
                               reinterpret_cast<const uint8_t*>(raw.data()) + kHeaderSize,
                               kPropsSize) != LZMA_OK) {
        reason = "LZMA properties invalid";
        return false;
    }
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(size & 0xFFFFFFFFu);
    options->ext_size_high = static_cast<uint32_t>(size >> 32);
    // No match reaches further back than the data decoded so far, so a dictionary larger than the entry is
    // never used; the decoder would still allocate it (a damaged header asked for 2 GB).
    const uint64_t needed = std::max<uint64_t>(size, LZMA_DICT_SIZE_MIN);
    if (options->dict_size > needed) options->dict_size = static_cast<uint32_t>(needed);
    std::string decoded;
    const bool ok = runDecoder(filters, raw, size, decoded, reason);
    std::free(options);
    if (!ok) return false;
    if (lzma_crc32(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size(), 0) != crc) {
        reason = "CRC error";
        return false;
    }
    out.swap(decoded);
    return true;
}

} // namespace qle
