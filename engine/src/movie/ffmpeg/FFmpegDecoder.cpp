/*
 * Decodes a movie file with FFmpeg: open opens the file, its video decoder and, when it can, an
 * audio decoder with a resampler to 16-bit mono or stereo. readPacket demuxes one packet per call,
 * decoding sound at once into the SoundSink and cloning video packets into m_videoPackets.
 * nextPicture feeds that queue to the video decoder, reading on when it is empty, and
 * receivePicture scales each frame to RGBA and stamps it in seconds from the stream's start. The
 * process-wide FFmpeg log hook is also kept here and shared with FFmpegAudio through
 * installLibraryLog.
 */
#include "movie/ffmpeg/FFmpegDecoder.h"

#include <atomic>
#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace qle::movie {

namespace {
// After this many decoding errors in a row the file counts as ended: a damaged movie must not hang a wait.
constexpr int kMaxErrorsInARow = 25;

// Atomic because forwardLog may run on any decoding thread while installLibraryLog replaces the
// target.
std::atomic<MovieDecoder::LibraryLog> g_libraryLog{nullptr};

// FFmpeg's log callback: its lines, formatted as its default callback would (with the "[vorbis @ ...]"
// prefix), go to the engine's log instead of standard error. Decoder threads may log at once; the prefix
// state spans calls, as in FFmpeg's own callback.
void forwardLog(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING) return; // information and debugging chatter are left out
    // The mutex serializes formatting; printPrefix tells FFmpeg whether the next text starts a
    // line, so a message built over several calls gets a single prefix.
    static std::mutex mutex;
    static int printPrefix = 1;
    char line[1024];
    std::lock_guard<std::mutex> lock(mutex);
    va_list copy;
    // av_log_format_line2 consumes the list it is given; the copy leaves args as the caller passed
    // it.
    va_copy(copy, args);
    // The line is cut to fit 1024 bytes; a result of 0 or below is not forwarded.
    const int n = av_log_format_line2(avcl, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    const MovieDecoder::LibraryLog log = g_libraryLog.load();
    if (n > 0 && log) log("FFmpeg", line);
}

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
} // namespace

// The queued packets are clones owned here and go first; the other frees accept null fields, so a
// failed open is torn down the same way.
FFmpegDecoder::~FFmpegDecoder() {
    for (AVPacket* packet : m_videoPackets)
        av_packet_free(&packet);
    sws_freeContext(m_sws);
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    avformat_close_input(&m_format);
}

// ctx is set before it is opened, so on failure the caller still holds whatever was allocated and
// frees it.
bool FFmpegDecoder::openCodec(int stream, AVCodecContext*& ctx) {
    const AVCodecParameters* par = m_format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    ctx = avcodec_alloc_context3(codec);
    if (!ctx || avcodec_parameters_to_context(ctx, par) < 0) return false;
    ctx->thread_count = 0; // FFmpeg picks the thread count
    return avcodec_open2(ctx, codec, nullptr) == 0;
}

// Applies to FFmpeg's single global log callback, so it covers every decoder in the plug-in, sound
// decoders included; null restores FFmpeg's default callback.
void installLibraryLog(MovieDecoder::LibraryLog log) {
    g_libraryLog.store(log);
    av_log_set_callback(log ? &forwardLog : &av_log_default_callback);
}

void FFmpegDecoder::setLibraryLog(LibraryLog log) {
    installLibraryLog(log);
}

bool FFmpegDecoder::open(const std::string& path, std::string& error) {
    int r = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        error = "cannot open: " + averror(r);
        return false;
    }
    if ((r = avformat_find_stream_info(m_format, nullptr)) < 0) {
        error = "no stream information: " + averror(r);
        return false;
    }
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A stream whose codec gives no size is refused along with a missing stream, since pictures
    // are scaled to this size.
    if (m_videoStream < 0 || !openCodec(m_videoStream, m_video) || m_video->width <= 0 ||
        m_video->height <= 0) {
        error = "no decodable video stream";
        return false;
    }
    const AVStream* vs = m_format->streams[m_videoStream];
    m_width = static_cast<unsigned>(m_video->width);
    m_height = static_cast<unsigned>(m_video->height);
    m_videoBase = av_q2d(vs->time_base);
    // The first stamp is subtracted from every picture, e.g. start_time 3003 at 1/90000 is about
    // 0.0334 s.
    m_startTime = vs->start_time == AV_NOPTS_VALUE ? 0 : static_cast<double>(vs->start_time) * m_videoBase;
    const AVRational rate = av_guess_frame_rate(m_format, const_cast<AVStream*>(vs), nullptr);
    // A guessed 25/1 rate gives 0.04 s; otherwise the default 1/30 s stays, used only for pictures
    // that have no timestamp.
    if (rate.num > 0 && rate.den > 0) m_frameStep = av_q2d(av_inv_q(rate));

    // Passing the video stream as related prefers sound that belongs to it; an audio codec that
    // cannot be opened is freed, so hasAudio is false.
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
    if (m_audioStream >= 0 && !openCodec(m_audioStream, m_audio)) avcodec_free_context(&m_audio);
    if (m_audio) {
        AVChannelLayout in;
        if (m_audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, m_audio->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &m_audio->ch_layout);
        m_channels = in.nb_channels >= 2 ? 2 : 1;
        m_rate = static_cast<unsigned>(m_audio->sample_rate);
        AVChannelLayout out;
        av_channel_layout_default(&out, static_cast<int>(m_channels));
        if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_audio->sample_rate, &in,
                                m_audio->sample_fmt, m_audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            avcodec_free_context(&m_audio); // the picture plays without its sound
        }
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_frame && m_packet;
}

bool FFmpegDecoder::readPacket(const SoundSink& sound) {
    if (m_readAll) return false;
    // At the end, or after too many video errors in a row, the sound decoder is sent the end so
    // its last frames still reach sound.
    if (av_read_frame(m_format, m_packet) < 0 || m_errors >= kMaxErrorsInARow) {
        m_readAll = true;
        if (m_audio) decodeAudio(nullptr, sound); // drain what the sound decoder still holds
        return false;
    }
    if (m_packet->stream_index == m_videoStream) {
        // m_packet is reused for every read, so video packets are cloned before it is released.
        m_videoPackets.push_back(av_packet_clone(m_packet));
    } else if (m_audio && m_packet->stream_index == m_audioStream) {
        decodeAudio(m_packet, sound);
    }
    av_packet_unref(m_packet);
    return true;
}

// Each pass first takes a picture the decoder already holds, then refills an empty queue by
// reading (sound goes out along the way), then sends the front packet. With the queue empty and
// the file all read, the end is sent instead: the next passes drain the decoder and then return
// false.
bool FFmpegDecoder::nextPicture(Picture& picture, const SoundSink& sound) {
    while (true) {
        if (receivePicture(picture)) return true;
        if (m_drained || m_errors >= kMaxErrorsInARow) return false;
        if (m_videoPackets.empty() && !m_readAll) {
            readPacket(sound);
            continue;
        }
        AVPacket* packet = m_videoPackets.empty() ? nullptr : m_videoPackets.front();
        if (!packet) m_drained = true; // the end: the decoder hands out what it still holds
        const int r = avcodec_send_packet(m_video, packet);
        // The decoder is full: the packet stays at the front and the next pass receives a picture.
        if (r == AVERROR(EAGAIN)) continue; // a picture is waiting first
        if (packet) {
            m_videoPackets.pop_front();
            av_packet_free(&packet);
        }
        if (r < 0 && r != AVERROR_EOF) ++m_errors;
    }
}

bool FFmpegDecoder::receivePicture(Picture& picture) {
    // The cached scaler is reused while a frame's size and format stay the same; every frame is
    // scaled to the size open recorded.
    while (avcodec_receive_frame(m_video, m_frame) == 0) {
        m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height,
                                     static_cast<AVPixelFormat>(m_frame->format), static_cast<int>(m_width),
                                     static_cast<int>(m_height), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
        if (!m_sws) {
            ++m_errors;
            av_frame_unref(m_frame);
            continue;
        }
        m_errors = 0;
        const int64_t stamp = m_frame->best_effort_timestamp;
        // E.g. a stamp of 90000 at 1/90000 with start 0 gives 1.0 s; a following picture without a
        // stamp at 25 frames per second gets 1.04 s.
        picture.time = stamp == AV_NOPTS_VALUE ? m_lastTime + m_frameStep
                                               : static_cast<double>(stamp) * m_videoBase - m_startTime;
        m_lastTime = picture.time;
        // One packed plane with a stride of width × 4 bytes: 1280×720 needs 3,686,400 bytes.
        picture.rgba.resize(static_cast<size_t>(m_width) * m_height * 4);
        uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(m_width * 4), 0, 0, 0};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        av_frame_unref(m_frame);
        return true;
    }
    return false;
}

// A null packet sends the end. m_samples is reused for each frame, so the pointer handed to sound
// is valid only during that call; the count passed is samples over all channels.
void FFmpegDecoder::decodeAudio(AVPacket* packet, const SoundSink& sound) {
    if (avcodec_send_packet(m_audio, packet) < 0) return; // a bad sound packet only costs its sound
    while (avcodec_receive_frame(m_audio, m_frame) == 0) {
        const int capacity = swr_get_out_samples(m_swr, m_frame->nb_samples);
        m_samples.resize(static_cast<size_t>(capacity > 0 ? capacity : 0) * m_channels);
        auto* out = reinterpret_cast<uint8_t*>(m_samples.data());
        const int got = swr_convert(m_swr, &out, capacity,
                                    const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        if (got > 0) sound(m_samples.data(), static_cast<size_t>(got) * m_channels);
        av_frame_unref(m_frame);
    }
}

} // namespace qle::movie

// The plug-in's entry point: the engine finds it by name with dlsym.
extern "C" __attribute__((visibility("default"))) qle::movie::MovieDecoder* quillaneCreateMovieDecoder() {
    return new qle::movie::FFmpegDecoder();
}
