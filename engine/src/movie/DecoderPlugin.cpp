// Loading the movie decoder plug-in: once, on the first movie, from the folder of the file this code runs
// from (libEngine.so, or a program linking the engine statically), else by name from the library path.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

#include "movie/MovieDecoder.h"

namespace qle::movie {

namespace {

constexpr const char* kPluginName = "libQuillaneMovieDecoder.so";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// dladdr names a shared library by its full path, but the main program maybe only as it was started.
std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&folderOf), &info) != 0 && info.dli_fname && info.dli_fname[0] == '/')
        return folderOf(info.dli_fname);
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? folderOf(std::string(exe, static_cast<size_t>(n))) : std::string();
}

struct Plugin {
    CreateMovieDecoderFn create = nullptr;
    std::string failure;
};

Plugin load() {
    Plugin plugin;
    const std::string beside = ownFolder() + kPluginName;
    void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const std::string besideError = dlerror();
        handle = dlopen(kPluginName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            plugin.failure = "the movie decoder plug-in cannot be loaded (" + besideError + ")";
            return plugin;
        }
    }
    // The handle stays open for the life of the process: decoders made from it may live until exit.
    plugin.create = reinterpret_cast<CreateMovieDecoderFn>(dlsym(handle, kCreateMovieDecoderSymbol));
    if (!plugin.create)
        plugin.failure = std::string("the movie decoder plug-in has no ") + kCreateMovieDecoderSymbol;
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
