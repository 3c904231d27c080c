#pragma once
// Demuxing and decoding of one movie file with FFmpeg: pictures come out as RGBA buffers with their time,
// sound as interleaved 16-bit samples (mono or stereo at the file's rate).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace qle::movie {

struct Picture {
    double time = 0; // seconds from the start
    std::vector<uint8_t> rgba;
};

class MovieDecoder {
public:
    MovieDecoder() = default;
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False with a reason when the file has no decodable video stream.
    bool open(const std::string& path, std::string& error);
    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    bool hasAudio() const { return m_audio != nullptr; }
    unsigned channels() const { return m_channels; }
    unsigned sampleRate() const { return m_rate; }

    using SoundSink = std::function<void(const int16_t*, size_t)>;

    // Reads one packet: sound is decoded at once into sound, a picture's packet waits in a queue until the
    // picture is asked for (so the file can be read far ahead for its sound at little memory). False once
    // the file has ended or cannot be read any further.
    bool readPacket(const SoundSink& sound);
    // The next picture, reading on as needed; false when there is none left.
    bool nextPicture(Picture& picture, const SoundSink& sound);
    // Everything is read (pictures may still wait in the packet queue).
    bool readAll() const { return m_readAll; }
    size_t queuedPackets() const { return m_videoPackets.size(); }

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
