// Loading the movie decoder plug-in, once, on the first movie.
#include <mutex>
#include <string>

#include "movie/MovieDecoder.h"
#include "platform/Plugin.h"

namespace qle::movie {

namespace {

constexpr const char* kPluginName = "libQuillaneMovieDecoder.so";

struct Plugin {
    CreateMovieDecoderFn create = nullptr;
    std::string failure;
};

Plugin load() {
    Plugin plugin;
    std::string failure;
    plugin.create = reinterpret_cast<CreateMovieDecoderFn>(
        platform::openPlugin(kPluginName, kCreateMovieDecoderSymbol, failure));
    if (!plugin.create) plugin.failure = "the movie decoder plug-in " + failure;
    return plugin;
}

} // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::create(std::string& error) {
    static std::once_flag once;
    static Plugin plugin;
    std::call_once(once, [] { plugin = load(); });
    if (!plugin.create) {
        error = plugin.failure;
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(plugin.create());
}

} // namespace qle::movie
