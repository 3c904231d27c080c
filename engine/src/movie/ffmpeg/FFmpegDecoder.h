#pragma once
// The movie decoder over FFmpeg, built as a plug-in of its own (see movie/MovieDecoder.h).
#include <deque>
#include <vector>

#include "movie/MovieDecoder.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace qle::movie {

// Sends FFmpeg's own messages to log (null: standard error again), for every decoder of the plug-in.
void installLibraryLog(MovieDecoder::LibraryLog log);

class FFmpegDecoder final : public MovieDecoder {
public:
    FFmpegDecoder() = default;
    ~FFmpegDecoder() override;

    void setLibraryLog(LibraryLog log) override;
    bool open(const std::string& path, std::string& error) override;
    unsigned width() const override { return m_width; }
    unsigned height() const override { return m_height; }
    bool hasAudio() const override { return m_audio != nullptr; }
    unsigned channels() const override { return m_channels; }
    unsigned sampleRate() const override { return m_rate; }
    bool readPacket(const SoundSink& sound) override;
    bool nextPicture(Picture& picture, const SoundSink& sound) override;
    bool readAll() const override { return m_readAll; }
    size_t queuedPackets() const override { return m_videoPackets.size(); }

private:
    bool receivePicture(Picture& picture);
    void decodeAudio(AVPacket* packet, const SoundSink& sound);
    bool openCodec(int stream, AVCodecContext*& ctx);

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_channels = 0;
    unsigned m_rate = 0;
    double m_videoBase = 0; // seconds per video time-base tick
    double m_startTime = 0; // seconds of the first picture's stamp
    double m_frameStep = 1.0 / 30;
    double m_lastTime = -1;
    int m_errors = 0; // decoding errors in a row
    bool m_readAll = false;
    bool m_drained = false; // the video decoder was told the end
    std::deque<AVPacket*> m_videoPackets;
    std::vector<int16_t> m_samples;
};

} // namespace qle::movie
