// Opus (in Ogg, as .opus or .ogg) over libopusfile: always 48 kHz; mono when every link of the file is mono,
// else stereo (more channels are mixed down by the library). A gap in the data is skipped and noted; any
// other decoding error ends the sound, noted as trouble().
#include <opusfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "movie/sound/SoundDecoders.h"

namespace qle::movie::sound {

namespace {

constexpr unsigned kRate = 48000;
// Samples (all channels) decoded at a time: the longest Opus packet, 120 ms of 48 kHz stereo.
constexpr size_t kFloatChunk = 5760 * 2;
// Gaps in a row after which the data counts as ended: damaged data must not keep a read busy.
constexpr int kMaxHoles = 64;

int readCallback(void* stream, unsigned char* data, int size) {
    return static_cast<int>(static_cast<Cursor*>(stream)->read(data, size));
}

int seekCallback(void* stream, opus_int64 offset, int whence) {
    return static_cast<Cursor*>(stream)->seek(offset, whence) < 0 ? -1 : 0;
}

opus_int64 tellCallback(void* stream) {
    return static_cast<Cursor*>(stream)->tell();
}

// The longest Ogg page: its header, 255 lacing values and 255 segments of 255 bytes.
constexpr int64_t kMaxPage = 27 + 255 + 255 * 255;

// A file cut short ends part-way through an Ogg page, which the library drops without a word: true when
// no page in the file's last kMaxPage bytes ends exactly at its end. Leaves source at its start.
bool endsInsidePage(ByteSource& source) {
    const int64_t size = source.size();
    const int64_t from = std::max<int64_t>(0, size - kMaxPage);
    std::string tail(static_cast<size_t>(size - from), '\0');
    int64_t got = 0;
    if (source.seek(from) == from)
        while (got < static_cast<int64_t>(tail.size())) {
            const int64_t n = source.read(tail.data() + got, static_cast<int64_t>(tail.size()) - got);
            if (n <= 0) break;
            got += n;
        }
    source.seek(0);
    tail.resize(static_cast<size_t>(got));
    bool anyPage = false;
    for (size_t at = tail.rfind("OggS"); at != std::string::npos;
         at = at ? tail.rfind("OggS", at - 1) : std::string::npos) {
        anyPage = true;
        if (tail.size() - at < 27) continue;
        const size_t segments = static_cast<unsigned char>(tail[at + 26]);
        if (tail.size() - at < 27 + segments) continue;
        size_t end = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            end += static_cast<unsigned char>(tail[at + 27 + i]);
        if (end == tail.size()) return false;
    }
    return anyPage;
}

void toInt16(const float* in, size_t count, int16_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const float scaled = in[i] * 32768.0f;
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
    }
}

const char* describe(int code) {
    switch (code) {
    case OP_EREAD:
        return "the file could not be read";
    case OP_EFAULT:
        return "out of memory or an internal fault";
    case OP_EIMPL:
        return "a feature the library lacks";
    case OP_ENOTFORMAT:
        return "not Ogg Opus";
    case OP_EBADHEADER:
        return "a damaged Opus header";
    case OP_EVERSION:
        return "an unknown Opus version";
    case OP_EBADPACKET:
        return "a damaged packet";
    case OP_EBADLINK:
        return "a damaged or missing link";
    case OP_EBADTIMESTAMP:
        return "a damaged time stamp";
    case OP_HOLE:
        return "a gap in the data";
    default:
        return "decoding failed";
    }
}

class OpusDecoder final : public AudioDecoder {
public:
    ~OpusDecoder() override {
        if (m_file) op_free(m_file);
    }

    void setLibraryLog(MovieDecoder::LibraryLog) override {} // the library prints nothing: see trouble()

    bool open(ByteSource& source, std::string& error) override {
        const bool cut = endsInsidePage(source);
        m_cursor = std::make_unique<Cursor>(source);
        const OpusFileCallbacks callbacks = {readCallback, seekCallback, tellCallback, nullptr};
        int code = 0;
        m_file = op_open_callbacks(m_cursor.get(), &callbacks, nullptr, 0, &code);
        if (!m_file) {
            error = describe(code);
            return false;
        }
        m_channels = 1;
        for (int link = 0; link < op_link_count(m_file); ++link)
            if (op_channel_count(m_file, link) != 1) m_channels = 2;
        m_length = op_pcm_total(m_file, -1);
        if (cut) m_trouble = "the file ends part-way through an Ogg page (cut short)";
        return true;
    }

    unsigned channels() const override { return m_channels; }
    unsigned sampleRate() const override { return kRate; }

    int64_t durationMicroseconds() const override {
        return m_length > 0 ? static_cast<int64_t>(m_length) * 1000000 / kRate : -1;
    }

    size_t read(int16_t* out, size_t max) override {
        max -= max % m_channels;
        size_t filled = 0;
        int holes = 0;
        while (!m_ended && filled < max) {
            // Floats, converted here: the library's own 16-bit output shapes its rounding noise, which
            // halves the decoding speed for nothing a player hears at 16 bits.
            m_float.resize(std::min<size_t>(max - filled, kFloatChunk));
            const int room = static_cast<int>(m_float.size());
            const int got = m_channels == 1 ? op_read_float(m_file, m_float.data(), room, nullptr)
                                            : op_read_float_stereo(m_file, m_float.data(), room);
            if (got > 0) {
                toInt16(m_float.data(), static_cast<size_t>(got) * m_channels, out + filled);
                filled += static_cast<size_t>(got) * m_channels;
                holes = 0;
            } else if (got == 0) {
                m_ended = true;
            } else {
                note(got);
                if (got != OP_HOLE || ++holes > kMaxHoles) m_ended = true;
            }
        }
        return filled;
    }

    bool seek(int64_t microseconds) override {
        if (op_pcm_seek(m_file, microseconds * kRate / 1000000) != 0) return false;
        m_ended = false;
        return true;
    }

    std::string trouble() const override { return m_trouble; }

private:
    // The first trouble is kept: the engine logs it with the file's name.
    void note(int code) {
        if (m_trouble.empty()) m_trouble = describe(code);
    }

    std::unique_ptr<Cursor> m_cursor;
    OggOpusFile* m_file = nullptr;
    unsigned m_channels = 1;
    ogg_int64_t m_length = -1;
    std::vector<float> m_float;
    bool m_ended = false;
    std::string m_trouble;
};

} // namespace

AudioDecoder* makeOpusDecoder() {
    return new OpusDecoder();
}

} // namespace qle::movie::sound
