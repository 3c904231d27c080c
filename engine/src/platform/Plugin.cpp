/*
 * Loads a plug-in shared library by full path from the folder holding this code, else by bare name
 * through the loader's search, then looks up one entry symbol. The handle is never closed.
 */
#include "platform/Plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace qle::platform {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The trailing slash is kept so a file name can be appended. With no slash the folder is empty
    // and the first dlopen tries the bare name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// dladdr names a shared library by its full path, but the main program maybe only as it was started.
std::string ownFolder() {
    Dl_info info{};
    // dladdr on a function of this file names the module holding it. A relative name falls back to
    // /proc/self/exe.
    if (dladdr(reinterpret_cast<void*>(&folderOf), &info) != 0 && info.dli_fname && info.dli_fname[0] == '/')
        return folderOf(info.dli_fname);
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? folderOf(std::string(exe, static_cast<size_t>(n))) : std::string();
}

} // namespace

void* openPlugin(const char* fileName, const char* symbol, std::string& failure) {
    const std::string beside = ownFolder() + fileName;
    void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Copied at once, since the second dlopen replaces the message. The error reported is the
        // one from beside this code.
        const std::string besideError = dlerror();
        handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure = "cannot be loaded (" + besideError + ")";
            return nullptr;
        }
    }
    void* entry = dlsym(handle, symbol);
    if (!entry) failure = std::string("has no ") + symbol;
    return entry;
}

} // namespace qle::platform
