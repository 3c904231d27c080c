#pragma once
// Demuxing and decoding of one movie file: pictures come out as RGBA buffers with their time, sound as
// interleaved 16-bit samples (mono or stereo at the file's rate). The same plug-in decodes sound files in
// formats the audio library does not read.
//
// The decoder over FFmpeg lives in a plug-in beside the engine (libQuillaneMovieDecoder.so, loaded when the
// first movie or such sound file is opened): FFmpeg's libraries and the codec libraries they bring are about
// 17 MB of memory and 30-40 ms of start-up, which a game that shows no movie should not pay.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qle::movie {

struct Picture {
    double time = 0; // seconds from the start
    std::vector<uint8_t> rgba;
};

class MovieDecoder {
public:
    virtual ~MovieDecoder() = default;

    // A decoder from the plug-in (loaded once); null with a reason when the plug-in cannot be loaded.
    static std::unique_ptr<MovieDecoder> create(std::string& error);

    // Where the decoding library's own messages go (warnings and errors, as it formats them) instead of
    // standard error, from any thread: library names the source ("FFmpeg"). Applies to every decoder of
    // the plug-in from then on.
    using LibraryLog = void (*)(const char* library, std::string_view text);
    virtual void setLibraryLog(LibraryLog log) = 0;

    // False with a reason when the file has no decodable video stream.
    virtual bool open(const std::string& path, std::string& error) = 0;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    virtual bool hasAudio() const = 0;
    virtual unsigned channels() const = 0;
    virtual unsigned sampleRate() const = 0;

    using SoundSink = std::function<void(const int16_t*, size_t)>;

    // Reads one packet: sound is decoded at once into sound, a picture's packet waits in a queue until the
    // picture is asked for (so the file can be read far ahead for its sound at little memory). False once
    // the file has ended or cannot be read any further.
    virtual bool readPacket(const SoundSink& sound) = 0;
    // The next picture, reading on as needed; false when there is none left.
    virtual bool nextPicture(Picture& picture, const SoundSink& sound) = 0;
    // Everything is read (pictures may still wait in the packet queue).
    virtual bool readAll() const = 0;
    virtual size_t queuedPackets() const = 0;
};

// The bytes of a sound file as the engine reads them (a loose file, or a package entry through NStream).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes copied (0 at the end), or -1 on an error.
    virtual int64_t read(void* data, int64_t size) = 0;
    // The new position, or -1.
    virtual int64_t seek(int64_t position) = 0;
    virtual int64_t size() = 0;
};

// Which decoder reads a sound file the audio library cannot open: MP3 and Opus have small dedicated ones
// (libmpg123, libopusfile) in the sound decoder plug-in; everything else (AAC/M4A, ...) goes to FFmpeg.
enum class SoundCodec { mp3, opus, other };

// The codec the first bytes of a file show (64 are enough): an ID3v2 tag or an MPEG audio frame header is
// MP3, an Ogg page carrying an OpusHead is Opus.
SoundCodec soundCodecOf(std::string_view head);
// The name of the library that decodes codec ("libmpg123", "libopusfile", "FFmpeg").
const char* soundCodecLibrary(SoundCodec codec);

// Sound files the audio library cannot open (MP3, Opus, AAC/M4A, ...), decoded into interleaved 16-bit
// samples, mono or stereo at the file's rate: MP3 and Opus by the sound decoder plug-in
// (libQuillaneSoundDecoder.so, which needs no FFmpeg), everything else by the movie decoder plug-in.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // A decoder for codec from its plug-in (loaded on first need); null with a reason when the plug-in
    // cannot be loaded.
    static std::unique_ptr<AudioDecoder> create(SoundCodec codec, std::string& error);

    virtual void setLibraryLog(MovieDecoder::LibraryLog log) = 0;
    // Reads source (which must outlive the decoder); false with a reason when it holds no decodable sound.
    virtual bool open(ByteSource& source, std::string& error) = 0;
    virtual unsigned channels() const = 0;
    virtual unsigned sampleRate() const = 0;
    // The length the file declares; -1 when it declares none.
    virtual int64_t durationMicroseconds() const = 0;
    // Up to max samples (all channels, whole frames) into out; 0 at the end or when nothing more decodes.
    virtual size_t read(int16_t* out, size_t max) = 0;
    // Goes to the frame at (or just before) microseconds; false when the file cannot be positioned.
    virtual bool seek(int64_t microseconds) = 0;
    // What went wrong after open (damaged data skipped, the file ending before its declared length), for
    // the log; empty when nothing did.
    virtual std::string trouble() const { return {}; }
};

// The plug-ins' exported functions, which MovieDecoder::create and AudioDecoder::create look up.
using CreateMovieDecoderFn = MovieDecoder* (*)();
constexpr const char* kCreateMovieDecoderSymbol = "quillaneCreateMovieDecoder";
using CreateAudioDecoderFn = AudioDecoder* (*)();
constexpr const char* kCreateAudioDecoderSymbol = "quillaneCreateAudioDecoder";
// The sound decoder plug-in's: a decoder for codec (SoundCodec as an int), null for a codec it lacks.
using CreateSoundDecoderFn = AudioDecoder* (*)(int codec);
constexpr const char* kCreateSoundDecoderSymbol = "quillaneCreateSoundDecoder";

} // namespace qle::movie
