#pragma once
// The sound-file decoder over FFmpeg, in the decoder plug-in (see movie/MovieDecoder.h). It reads the file
// through the engine's byte source (FFmpeg's custom I/O), so package entries decode as loose files do.
#include <vector>

#include "movie/MovieDecoder.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct SwrContext;

namespace qle::movie {

class FFmpegAudio final : public AudioDecoder {
public:
    FFmpegAudio() = default;
    ~FFmpegAudio() override;

    void setLibraryLog(MovieDecoder::LibraryLog log) override;
    bool open(ByteSource& source, std::string& error) override;
    unsigned channels() const override { return m_channels; }
    unsigned sampleRate() const override { return m_rate; }
    int64_t durationMicroseconds() const override { return m_duration; }
    size_t read(int16_t* out, size_t max) override;
    bool seek(int64_t microseconds) override;

    // FFmpeg's I/O callbacks, over m_source.
    int readBytes(uint8_t* buffer, int size);
    int64_t seekBytes(int64_t offset, int whence);

private:
    bool openStream(std::string& error);
    bool openResampler();
    // Decodes the next frame into m_pending; false at the end of the sound.
    bool decodeFrame();
    bool convertFrame();

    ByteSource* m_source = nullptr;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_swr = nullptr;
    int m_stream = -1;
    unsigned m_channels = 0;
    unsigned m_rate = 0;
    int64_t m_duration = -1;
    int m_errors = 0;       // decoding errors in a row
    bool m_drained = false; // the decoder was told the end
    bool m_ended = false;
    std::vector<int16_t> m_pending; // converted samples not yet read
    size_t m_pendingAt = 0;
};

} // namespace qle::movie
