// A sound file in a format the audio library does not read, decoded by the decoder plug-in as music and
// voices are: the probe the checker runs, the length a silent play takes, then every sample, a seek back to
// the start (a loop) and a second read.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SFML/System/MemoryInputStream.hpp>

#include "movie/DecodedSound.h"
#include "movie/MovieDecoder.h"

namespace {

class MemorySource final : public qle::movie::ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(static_cast<int64_t>(size)) {}
    int64_t read(void* out, int64_t size) override {
        const int64_t n = std::min(size, m_size - m_at);
        if (n <= 0) return 0;
        std::memcpy(out, m_data + m_at, static_cast<size_t>(n));
        m_at += n;
        return n;
    }
    int64_t seek(int64_t position) override {
        if (position < 0) return -1;
        m_at = std::min(position, m_size);
        return m_at;
    }
    int64_t size() override { return m_size; }

private:
    const uint8_t* m_data;
    int64_t m_size;
    int64_t m_at = 0;
};

// At most this many samples a pass: a few bytes must not keep a run busy for long.
constexpr size_t kMaxSamples = 4'000'000;

size_t readAll(qle::movie::AudioDecoder& decoder) {
    std::vector<int16_t> chunk(4096 * 2);
    size_t total = 0;
    while (total < kMaxSamples) {
        const size_t got = decoder.read(chunk.data(), chunk.size());
        if (got == 0) break;
        total += got;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sf::MemoryInputStream stream;
    stream.open(data, size);
    std::string error;
    if (qle::movie::audioLibraryFormat(stream)) return 0; // the audio library's own formats
    if (!qle::movie::decodable(stream, error)) return 0;
    qle::movie::decodedLength(stream, error);
    std::unique_ptr<qle::movie::AudioDecoder> decoder = qle::movie::AudioDecoder::create(error);
    if (!decoder) return 0;
    decoder->setLibraryLog([](const char*, std::string_view) {}); // FFmpeg's complaints are expected here
    MemorySource source(data, size);
    if (!decoder->open(source, error)) return 0;
    readAll(*decoder);
    if (decoder->seek(0)) readAll(*decoder);
    return 0;
}
