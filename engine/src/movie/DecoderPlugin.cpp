// Loading the decoder plug-ins, each once: the movie decoder (FFmpeg) on the first movie or the first sound
// neither the audio library nor the sound decoder reads, the sound decoder (libmpg123, libopusfile) on the
// first MP3 or Opus file.
#include <mutex>
#include <string>

#include "movie/MovieDecoder.h"
#include "platform/Plugin.h"

namespace qle::movie {

namespace {

constexpr const char* kPluginName = "libQuillaneMovieDecoder.so";
constexpr const char* kSoundPluginName = "libQuillaneSoundDecoder.so";

struct Plugin {
    CreateMovieDecoderFn createMovie = nullptr;
    CreateAudioDecoderFn createAudio = nullptr;
    std::string movieFailure;
    std::string audioFailure;
};

// Each entry point on its own: a plug-in of an older build may have the movie decoder only.
Plugin load() {
    Plugin plugin;
    std::string failure;
    plugin.createMovie = reinterpret_cast<CreateMovieDecoderFn>(
        platform::openPlugin(kPluginName, kCreateMovieDecoderSymbol, failure));
    if (!plugin.createMovie) plugin.movieFailure = "the movie decoder plug-in " + failure;
    failure.clear();
    plugin.createAudio = reinterpret_cast<CreateAudioDecoderFn>(
        platform::openPlugin(kPluginName, kCreateAudioDecoderSymbol, failure));
    if (!plugin.createAudio) plugin.audioFailure = "the movie decoder plug-in " + failure;
    return plugin;
}

const Plugin& plugin() {
    static std::once_flag once;
    static Plugin loaded;
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

struct SoundPlugin {
    CreateSoundDecoderFn create = nullptr;
    std::string failure;
};

const SoundPlugin& soundPlugin() {
    static std::once_flag once;
    static SoundPlugin loaded;
    std::call_once(once, [] {
        std::string failure;
        loaded.create = reinterpret_cast<CreateSoundDecoderFn>(
            platform::openPlugin(kSoundPluginName, kCreateSoundDecoderSymbol, failure));
        if (!loaded.create) loaded.failure = "the sound decoder plug-in " + failure;
    });
    return loaded;
}

bool isMp3Frame(const unsigned char* b) {
    // Frame sync (11 bits), an MPEG version other than the reserved one, a layer (00 is ADTS's AAC), a
    // bit rate other than the forbidden one, a known sample rate.
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x18) != 0x08 && (b[1] & 0x06) != 0 &&
           (b[2] & 0xF0) != 0xF0 && (b[2] & 0x0C) != 0x0C;
}

} // namespace

SoundCodec soundCodecOf(std::string_view head) {
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    if (head.size() >= 10 && head.compare(0, 3, "ID3") == 0) return SoundCodec::mp3;
    if (head.size() >= 4 && isMp3Frame(b)) return SoundCodec::mp3;
    if (head.size() >= 36 && head.compare(0, 4, "OggS") == 0 && head.compare(28, 8, "OpusHead") == 0)
        return SoundCodec::opus;
    return SoundCodec::other;
}

const char* soundCodecLibrary(SoundCodec codec) {
    switch (codec) {
    case SoundCodec::mp3:
        return "libmpg123";
    case SoundCodec::opus:
        return "libopusfile";
    case SoundCodec::other:
        break;
    }
    return "FFmpeg";
}

std::unique_ptr<MovieDecoder> MovieDecoder::create(std::string& error) {
    const Plugin& p = plugin();
    if (!p.createMovie) {
        error = p.movieFailure;
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(p.createMovie());
}

std::unique_ptr<AudioDecoder> AudioDecoder::create(SoundCodec codec, std::string& error) {
    if (codec != SoundCodec::other) {
        const SoundPlugin& sound = soundPlugin();
        AudioDecoder* made = sound.create ? sound.create(static_cast<int>(codec)) : nullptr;
        if (!made) error = sound.create ? "the sound decoder plug-in has no decoder for it" : sound.failure;
        return std::unique_ptr<AudioDecoder>(made);
    }
    const Plugin& p = plugin();
    if (!p.createAudio) {
        error = p.audioFailure;
        return nullptr;
    }
    return std::unique_ptr<AudioDecoder>(p.createAudio());
}

} // namespace qle::movie
