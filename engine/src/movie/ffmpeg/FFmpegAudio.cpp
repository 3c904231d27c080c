/*
 * Decodes one sound file through FFmpeg, reading its bytes from the engine's ByteSource through a
 * custom I/O context whose callbacks lead back into this object. open builds that I/O context and
 * the demuxer, then openStream picks the best audio stream, opens its decoder and the resampler,
 * and records the declared length. read hands out converted samples from m_pending and calls
 * decodeFrame for more; decodeFrame pulls packets, feeds the decoder and has convertFrame resample
 * each frame to 16-bit mono or stereo. seek repositions the demuxer and resets the decoder, the
 * resampler, the pending samples and the end flags together.
 */
#include "movie/ffmpeg/FFmpegAudio.h"

#include <algorithm>
#include <cstring>

#include "movie/ffmpeg/FFmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace qle::movie {

namespace {
// FFmpeg reads the source in chunks of up to this many bytes through the buffer open allocates;
// the I/O context may later replace that buffer with its own.
constexpr int kIoBufferBytes = 32 * 1024;
// After this many decoding errors in a row the sound counts as ended: a damaged file must not hang.
constexpr int kMaxErrorsInARow = 25;
// Rates the audio output can take; a file claiming another is refused rather than played at a wild pitch.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// opaque is the FFmpegAudio that open passes to avio_alloc_context, so both callbacks reach this
// instance's m_source.
int readCallback(void* opaque, uint8_t* buffer, int size) {
    return static_cast<FFmpegAudio*>(opaque)->readBytes(buffer, size);
}

int64_t seekCallback(void* opaque, int64_t offset, int whence) {
    return static_cast<FFmpegAudio*>(opaque)->seekBytes(offset, whence);
}

// Turns an AVERROR code into FFmpeg's text for the error strings; the zeroed buffer stays
// terminated if the lookup fails.
std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
} // namespace

// Each of these frees takes a pointer to the field and accepts a null one, so a decoder whose open
// failed part-way is torn down by the same code.
FFmpegAudio::~FFmpegAudio() {
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format); // a custom I/O context is left to its owner
    // The current m_io->buffer is freed rather than the one open allocated, since the I/O context
    // may have swapped it while reading.
    if (m_io) av_freep(&m_io->buffer);
    avio_context_free(&m_io);
}

void FFmpegAudio::setLibraryLog(MovieDecoder::LibraryLog log) {
    installLibraryLog(log);
}

// Maps ByteSource results to FFmpeg's: -1 becomes EIO, 0 bytes becomes AVERROR_EOF (the end),
// anything else is the byte count.
int FFmpegAudio::readBytes(uint8_t* buffer, int size) {
    const int64_t got = m_source->read(buffer, size);
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

// AVSEEK_FORCE is only a hint and is dropped; AVSEEK_SIZE asks for the size without moving. With
// SEEK_END, offset -10 on a 1000-byte source targets byte 990.
int64_t FFmpegAudio::seekBytes(int64_t offset, int whence) {
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return m_source->size();
    int64_t target = offset;
    if (whence == SEEK_END) target = m_source->size() + offset;
    // SEEK_CUR is not asked for by FFmpeg's buffered reader, which keeps the position itself.
    if (whence != SEEK_SET && whence != SEEK_END) return AVERROR(EINVAL);
    const int64_t at = m_source->seek(target);
    return at < 0 ? AVERROR(EIO) : at;
}

bool FFmpegAudio::open(ByteSource& source, std::string& error) {
    m_source = &source;
    // The buffer is freed here only when the context could not be made; once avio_alloc_context
    // succeeds, the context holds it.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    m_io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, this, &readCallback, nullptr, &seekCallback)
                  : nullptr;
    if (!m_io) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    m_format = avformat_alloc_context();
    if (!m_format) {
        error = "out of memory";
        return false;
    }
    m_format->pb = m_io;
    // With this flag avformat_close_input leaves pb open, which is why the destructor frees m_io
    // itself.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // With no file name the format is probed from the bytes the callbacks return.
    const int r = avformat_open_input(&m_format, nullptr, nullptr, nullptr); // frees m_format on failure
    if (r < 0) {
        error = "not a sound file FFmpeg knows (" + averror(r) + ")";
        return false;
    }
    return openStream(error);
}

bool FFmpegAudio::openStream(std::string& error) {
    int r = avformat_find_stream_info(m_format, nullptr);
    if (r < 0) {
        error = "no stream information (" + averror(r) + ")";
        return false;
    }
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_stream < 0) {
        error = "no sound stream";
        return false;
    }
    const AVStream* st = m_format->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    m_codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    // A context allocated before a later step fails stays in m_codec and is freed by the
    // destructor.
    if (!m_codec || avcodec_parameters_to_context(m_codec, st->codecpar) < 0 ||
        avcodec_open2(m_codec, codec, nullptr) != 0) {
        error = std::string("no decoder for its sound (") + avcodec_get_name(st->codecpar->codec_id) + ")";
        return false;
    }
    // The rate must lie in 1000..384000 Hz: 500 Hz is refused, 48000 Hz accepted; openResampler
    // sets m_channels and m_rate only when this check passes.
    if (m_codec->sample_rate < kMinRate || m_codec->sample_rate > kMaxRate || !openResampler()) {
        error =
            "a sample rate or layout that cannot be played (" + std::to_string(m_codec->sample_rate) + " Hz)";
        return false;
    }
    // The container's length is already in microseconds; otherwise the stream's is rescaled, e.g.
    // 441000 ticks at 1/44100 gives 10,000,000 µs; with neither, m_duration stays -1.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_duration = m_format->duration; // AV_TIME_BASE is microseconds
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m_duration = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000000});
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) {
        error = "out of memory";
        return false;
    }
    return true;
}

// A layout with unspecified order carries only a channel count, so the default layout for that
// count is used. The resampler keeps the rate and changes only the sample format and layout, e.g.
// 6 channels of float become interleaved 16-bit stereo.
bool FFmpegAudio::openResampler() {
    AVChannelLayout in;
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, m_codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &m_codec->ch_layout);
    if (in.nb_channels <= 0) return false;
    m_channels = in.nb_channels >= 2 ? 2 : 1; // more channels are mixed down to stereo
    m_rate = static_cast<unsigned>(m_codec->sample_rate);
    AVChannelLayout out;
    av_channel_layout_default(&out, static_cast<int>(m_channels));
    const bool ok = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_codec->sample_rate, &in,
                                        m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr) >= 0 &&
                    swr_init(m_swr) >= 0;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    return ok;
}

// max is cut to whole frames first, e.g. 1001 becomes 1000 for stereo. Since m_pending also holds
// whole frames, every copy stays aligned to a frame.
size_t FFmpegAudio::read(int16_t* out, size_t max) {
    max -= max % std::max(m_channels, 1u);
    size_t filled = 0;
    while (filled < max) {
        if (m_pendingAt < m_pending.size()) {
            const size_t n = std::min(max - filled, m_pending.size() - m_pendingAt);
            std::memcpy(out + filled, m_pending.data() + m_pendingAt, n * sizeof(int16_t));
            filled += n;
            m_pendingAt += n;
        } else if (!decodeFrame()) {
            break;
        }
    }
    return filled;
}

// The decoder is asked for a frame before any packet is read, so frames it already holds come out
// first. A frame that converts to no samples is skipped. m_ended makes later calls return false at
// once until seek clears it.
bool FFmpegAudio::decodeFrame() {
    if (!m_codec || m_ended) return false;
    while (true) {
        const int r = avcodec_receive_frame(m_codec, m_frame);
        if (r == 0) {
            m_errors = 0;
            const bool ok = convertFrame();
            av_frame_unref(m_frame);
            if (ok) return true;
            continue;
        }
        // Once the end was sent to the decoder, any result other than a frame ends the sound.
        if (r == AVERROR_EOF || m_drained || m_errors >= kMaxErrorsInARow) {
            m_ended = true;
            return false;
        }
        // EAGAIN only means the decoder wants another packet; other errors count, and a good frame
        // resets the count.
        if (r != AVERROR(EAGAIN)) ++m_errors; // a damaged frame costs only itself
        if (av_read_frame(m_format, m_packet) < 0) {
            m_drained = true; // the end: the decoder hands out what it still holds
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Packets of other streams are dropped unread; a packet the decoder refuses counts as an
        // error.
        if (m_packet->stream_index == m_stream && avcodec_send_packet(m_codec, m_packet) < 0) ++m_errors;
        av_packet_unref(m_packet);
    }
}

bool FFmpegAudio::convertFrame() {
    // This is an upper bound that includes samples the resampler still holds; m_pending is sized
    // to it and then cut to what swr_convert produced.
    const int capacity = swr_get_out_samples(m_swr, m_frame->nb_samples);
    if (capacity <= 0) return false;
    m_pending.resize(static_cast<size_t>(capacity) * m_channels);
    auto* out = reinterpret_cast<uint8_t*>(m_pending.data());
    const int got = swr_convert(m_swr, &out, capacity, const_cast<const uint8_t**>(m_frame->extended_data),
                                m_frame->nb_samples);
    m_pending.resize(got > 0 ? static_cast<size_t>(got) * m_channels : 0);
    m_pendingAt = 0;
    return got > 0;
}

bool FFmpegAudio::seek(int64_t microseconds) {
    if (!m_codec) return false;
    // Stream -1 takes the time in microseconds; the backward flag lands at or before the target,
    // and a negative time is clamped to 0.
    int r = av_seek_frame(m_format, -1, std::max<int64_t>(microseconds, 0), AVSEEK_FLAG_BACKWARD);
    if (r < 0 && microseconds <= 0) {
        // Raw streams without an index still go back to their start byte.
        r = avformat_seek_file(m_format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    }
    if (r < 0) return false;
    // Dropping the decoder's buffers, the resampler's delayed samples and m_pending keeps sound
    // from before the seek from coming out; clearing the flags lets a sound that had ended play
    // again.
    avcodec_flush_buffers(m_codec);
    swr_close(m_swr);
    swr_init(m_swr);
    m_pending.clear();
    m_pendingAt = 0;
    m_errors = 0;
    m_drained = false;
    m_ended = false;
    return true;
}

} // namespace qle::movie

// The plug-in's entry point for sound files.
extern "C" __attribute__((visibility("default"))) qle::movie::AudioDecoder* quillaneCreateAudioDecoder() {
    return new qle::movie::FFmpegAudio();
}
