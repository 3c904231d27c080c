#pragma once
// What the sound fuzz targets share: a byte source over the input and one run of a decoder over it (open,
// every sample, a seek back to the start as a loop does, a second read), bounded in samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/MovieDecoder.h"

namespace fuzz {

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

inline size_t readAll(qle::movie::AudioDecoder& decoder) {
    std::vector<int16_t> chunk(4096 * 2);
    size_t total = 0;
    while (total < kMaxSamples) {
        const size_t got = decoder.read(chunk.data(), chunk.size());
        if (got == 0) break;
        if (got % decoder.channels() != 0) __builtin_trap(); // whole frames only
        total += got;
    }
    return total;
}

// The decoder for codec over data: every sample, a seek to the start, every sample again, what went wrong.
inline void runDecoder(qle::movie::SoundCodec codec, const uint8_t* data, size_t size) {
    std::string error;
    std::unique_ptr<qle::movie::AudioDecoder> decoder = qle::movie::AudioDecoder::create(codec, error);
    if (!decoder) return;
    decoder->setLibraryLog([](const char*, std::string_view) {}); // the libraries' complaints are expected
    MemorySource source(data, size);
    if (!decoder->open(source, error)) return;
    if (decoder->channels() < 1 || decoder->channels() > 2 || decoder->sampleRate() == 0) __builtin_trap();
    decoder->durationMicroseconds();
    readAll(*decoder);
    if (decoder->seek(0)) readAll(*decoder);
    decoder->trouble();
}

} // namespace fuzz
