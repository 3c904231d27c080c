// MP3 over libmpg123: the file is read through the engine's byte source, decoded to 16-bit samples at its
// own rate and channel count. libmpg123 skips damaged frames itself (looking for the next frame header over
// at most a few kilobytes); its messages are silenced, and what goes wrong is passed on as trouble().
#include <mpg123.h>

#include <cstdio>
#include <memory>
#include <string>

#include "movie/sound/SoundDecoders.h"

namespace qle::movie::sound {

namespace {

// A file that decodes to less than this share of its declared length has lost its end (or frames in it).
constexpr int64_t kShortPercent = 97;
constexpr long kResyncLimit = 64 * 1024;

mpg123_ssize_t readCallback(void* handle, void* data, size_t size) {
    return static_cast<mpg123_ssize_t>(static_cast<Cursor*>(handle)->read(data, static_cast<int64_t>(size)));
}

off_t seekCallback(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<Cursor*>(handle)->seek(offset, whence));
}

class Mp3Decoder final : public AudioDecoder {
public:
    ~Mp3Decoder() override {
        if (m_handle) mpg123_delete(m_handle);
    }

    void setLibraryLog(MovieDecoder::LibraryLog) override {} // the library is quiet: see trouble()

    bool open(ByteSource& source, std::string& error) override {
        m_cursor = std::make_unique<Cursor>(source);
        int code = MPG123_OK;
        m_handle = mpg123_new(nullptr, &code);
        if (!m_handle) return fail(error, mpg123_plain_strerror(code));
        // 16-bit output at every rate the library knows, mono or stereo as the file is.
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
        // Damaged data is skipped up to this far (the library's own limit, 1 KB, gives up on a few frames).
        mpg123_param(m_handle, MPG123_RESYNC_LIMIT, kResyncLimit, 0);
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(m_handle, readCallback, seekCallback, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_handle, m_cursor.get()) != MPG123_OK)
            return fail(error, mpg123_strerror(m_handle));
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            channels < 1 || channels > 2)
            return fail(error, std::string("no MP3 frame in it (") + mpg123_strerror(m_handle) + ")");
        mpg123_format_none(m_handle); // the format is fixed from here: a later change ends the sound
        mpg123_format(m_handle, rate, channels, encoding);
        m_rate = static_cast<unsigned>(rate);
        m_channels = static_cast<unsigned>(channels);
        m_length = mpg123_length(m_handle);
        return true;
    }

    unsigned channels() const override { return m_channels; }
    unsigned sampleRate() const override { return m_rate; }

    int64_t durationMicroseconds() const override {
        return m_length > 0 ? static_cast<int64_t>(m_length) * 1000000 / m_rate : -1;
    }

    size_t read(int16_t* out, size_t max) override {
        max -= max % m_channels;
        size_t filled = 0;
        while (!m_ended && filled < max) {
            size_t done = 0;
            const int code = mpg123_read(m_handle, out + filled, (max - filled) * sizeof(int16_t), &done);
            filled += done / sizeof(int16_t);
            if (code == MPG123_DONE)
                ended();
            else if (code == MPG123_NEW_FORMAT)
                ended("the sound changes its rate or channels part-way: cut there");
            else if (code != MPG123_OK)
                ended(std::string("decoding stopped: ") + mpg123_strerror(m_handle));
            else if (done == 0)
                break;
        }
        return filled - filled % m_channels;
    }

    bool seek(int64_t microseconds) override {
        const off_t frame = static_cast<off_t>(microseconds * m_rate / 1000000);
        if (mpg123_seek(m_handle, frame, SEEK_SET) < 0) return false;
        m_ended = false;
        return true;
    }

    std::string trouble() const override { return m_trouble; }

private:
    bool fail(std::string& error, const std::string& why) {
        error = why;
        return false;
    }

    // The end: checked against the declared length, which a cut file no longer reaches.
    void ended(const std::string& why = {}) {
        m_ended = true;
        if (!why.empty()) {
            note(why);
            return;
        }
        const off_t at = mpg123_tell(m_handle);
        if (m_length > 0 && at >= 0 && at * 100 < m_length * kShortPercent)
            note("the file ends after " + seconds(at) + " of its " + seconds(m_length) +
                 " (cut short or damaged)");
    }

    std::string seconds(off_t frames) const {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(frames) / m_rate);
        return text;
    }

    // The first trouble is kept: the engine logs it with the file's name.
    void note(const std::string& why) {
        if (m_trouble.empty()) m_trouble = why;
    }

    std::unique_ptr<Cursor> m_cursor;
    mpg123_handle* m_handle = nullptr;
    unsigned m_rate = 44100;
    unsigned m_channels = 1;
    off_t m_length = -1;
    bool m_ended = false;
    std::string m_trouble;
};

} // namespace

AudioDecoder* makeMp3Decoder() {
    return new Mp3Decoder();
}

} // namespace qle::movie::sound
