// The libraries a shipped game brings along. Each ELF file's needed libraries (its DT_NEEDED entries, read
// with patchelf) are looked up in the loader's cache (ldconfig -p) and copied under their library names,
// and so on through the copies; base libraries are left to the system and not followed (their own needs are
// the system's business). Run paths are then set with patchelf, so the loader finds the copies without any
// environment variable.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <system_error>

#include "Dist.h"
#include "Process.h"

namespace qlpak {

namespace {

// Library names, or name prefixes ending in '*', that every desktop provides.
const char* const kBaseLibraries[] = {
    // The C library family: they must match the system's loader.
    "ld-linux-x86-64.so.2",
    "libc.so.6",
    "libm.so.6",
    "libmvec.so.1",
    "libpthread.so.0",
    "libdl.so.2",
    "librt.so.1",
    "libresolv.so.2",
    "libutil.so.1",
    "libanl.so.1",
    "libnsl.so.1",
    "libBrokenLocale.so.1",
    "libthread_db.so.1",
    // OpenGL, GLX, EGL and the driver libraries behind them: they belong to the machine's graphics driver.
    "libGL.so.*",
    "libGLX*",
    "libGLdispatch.so.*",
    "libOpenGL.so.*",
    "libEGL*",
    "libGLES*",
    "libglapi.so.*",
    "libgbm.so.*",
    "libdrm.so.*",
    "libdrm_*",
    "libvulkan.so.*",
    // X11 and xcb client libraries: they talk to the machine's display server.
    "libX*",
    "libxcb*",
    "libxshmfence.so.*",
    "libSM.so.*",
    "libICE.so.*",
    // Sound-server clients (OpenAL Soft opens them itself when it starts).
    "libasound.so.*",
    "libpulse*",
    "libjack.so.*",
    "libpipewire-*",
    // The speech synthesizer of self-voicing: its voice data (espeak-ng-data, about 20 MB) are system files
    // of the library's own version, installed with it (Debian's libespeak-ng1). Without it on the player's
    // machine the speech plug-in does not load, and self-voicing says so once and stays silent.
    "libespeak-ng.so.*",
};

bool matches(const std::string& soname, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*')
        return soname.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return soname == pattern;
}

std::string ldconfigProgram() {
    for (const char* path : {"/sbin/ldconfig", "/usr/sbin/ldconfig"})
        if (access(path, X_OK) == 0) return path;
    return "ldconfig";
}

// Library name -> file, for 64-bit x86 libraries, in the loader's order of preference.
bool readLoaderCache(std::map<std::string, std::string>& cache) {
    const ProcessOutput listing = runProgram({ldconfigProgram(), "-p"});
    if (listing.exitCode != 0) {
        std::fprintf(stderr, "qlpak: cannot read the loader's cache (ldconfig -p)\n");
        return false;
    }
    std::istringstream lines(listing.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t paren = line.find(" (");
        const size_t arrow = line.find(" => ");
        if (paren == std::string::npos || arrow == std::string::npos || line.find("x86-64", paren) > arrow)
            continue;
        const size_t start = line.find_first_not_of(" \t");
        cache.emplace(line.substr(start, paren - start), line.substr(arrow + 4));
    }
    return !cache.empty();
}

// As the loader looks: its cache first, then its default folders (a library may be asked for by a name that
// is only a symbolic link there, such as libsndio.so.7.0 beside libsndio.so.7).
std::string locate(const std::map<std::string, std::string>& cache, const std::string& soname) {
    const auto found = cache.find(soname);
    if (found != cache.end()) return found->second;
    for (const char* folder : {"/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib64/",
                               "/usr/lib64/", "/lib/", "/usr/lib/"})
        if (access((folder + soname).c_str(), R_OK) == 0) return folder + soname;
    return {};
}

bool neededLibraries(const fs::path& elf, std::vector<std::string>& needed) {
    const ProcessOutput out = runProgram({"patchelf", "--print-needed", elf.string()});
    if (out.exitCode != 0) {
        std::fprintf(stderr, "qlpak: cannot read the libraries %s needs (is patchelf installed?)\n",
                     elf.c_str());
        return false;
    }
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) needed.push_back(line);
    return true;
}

bool copyLibrary(const std::string& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(fs::canonical(from, ec), to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "qlpak: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
        return false;
    }
    return chmod(to.c_str(), 0644) == 0;
}

bool setRunPath(const fs::path& elf, const std::string& runPath) {
    if (runProgram({"patchelf", "--set-rpath", runPath, elf.string()}).exitCode == 0) return true;
    std::fprintf(stderr, "qlpak: cannot set the run path of %s\n", elf.c_str());
    return false;
}

} // namespace

bool isBaseLibrary(const std::string& soname) {
    for (const char* pattern : kBaseLibraries)
        if (matches(soname, pattern)) return true;
    return false;
}

bool bundleLibraries(const fs::path& bundle, const std::vector<std::string>& elfs,
                     std::set<std::string>& baseUsed) {
    std::map<std::string, std::string> cache;
    if (!readLoaderCache(cache)) return false;
    std::deque<std::string> todo(elfs.begin(), elfs.end());
    std::vector<std::string> all;
    while (!todo.empty()) {
        const std::string elf = todo.front();
        todo.pop_front();
        all.push_back(elf);
        std::vector<std::string> needed;
        if (!neededLibraries(bundle / elf, needed)) return false;
        for (const std::string& soname : needed) {
            if (isBaseLibrary(soname)) {
                baseUsed.insert(soname);
                continue;
            }
            const std::string rel = "lib/" + soname;
            if (fs::exists(bundle / rel)) continue;
            const std::string found = locate(cache, soname);
            if (found.empty()) {
                std::fprintf(stderr, "qlpak: %s needs %s, which the loader cannot find\n", elf.c_str(),
                             soname.c_str());
                return false;
            }
            if (!copyLibrary(found, bundle / rel)) return false;
            todo.push_back(rel);
        }
    }
    for (const std::string& elf : all)
        if (!setRunPath(bundle / elf, elf.rfind("lib/", 0) == 0 ? "$ORIGIN" : "$ORIGIN/lib")) return false;
    return true;
}

bool stripDebugInfo(const fs::path& file) {
    if (runProgram({"strip", "--strip-debug", file.string()}).exitCode == 0) return true;
    std::fprintf(stderr, "qlpak: cannot strip %s (is binutils installed?)\n", file.c_str());
    return false;
}

} // namespace qlpak
