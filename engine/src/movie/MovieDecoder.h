#pragma once
// Demuxing and decoding of one movie file: pictures come out as RGBA buffers with their time, sound as
// interleaved 16-bit samples (mono or stereo at the file's rate).
//
// The decoder over FFmpeg lives in a plug-in beside the engine (libQuillaneMovieDecoder.so, loaded when the
// first movie is opened): FFmpeg's libraries and the codec libraries they bring are about 17 MB of memory and
// 30-40 ms of start-up, which a game that shows no movie should not pay.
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

// The plug-in's one exported function, which MovieDecoder::create looks up.
using CreateMovieDecoderFn = MovieDecoder* (*)();
constexpr const char* kCreateMovieDecoderSymbol = "quillaneCreateMovieDecoder";

} // namespace qle::movie
