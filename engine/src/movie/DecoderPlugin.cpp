// Loading the decoder plug-in, once, on the first movie or the first sound the audio library cannot open.
#include <mutex>
#include <string>

#include "movie/MovieDecoder.h"
#include "platform/Plugin.h"

namespace qle::movie {

namespace {

constexpr const char* kPluginName = "libQuillaneMovieDecoder.so";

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

} // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::create(std::string& error) {
    const Plugin& p = plugin();
    if (!p.createMovie) {
        error = p.movieFailure;
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(p.createMovie());
}

std::unique_ptr<AudioDecoder> AudioDecoder::create(std::string& error) {
    const Plugin& p = plugin();
    if (!p.createAudio) {
        error = p.audioFailure;
        return nullptr;
    }
    return std::unique_ptr<AudioDecoder>(p.createAudio());
}

} // namespace qle::movie
