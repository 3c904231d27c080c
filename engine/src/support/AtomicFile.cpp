#include "support/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace qle {

namespace {
std::atomic<bool> g_simulatedFullDisk{false};

ssize_t writeSome(int fd, const char* data, size_t size) {
    if (g_simulatedFullDisk) {
        errno = ENOSPC;
        return -1;
    }
    return write(fd, data, size);
}
} // namespace

void simulateFullDiskForTesting(bool full) {
    g_simulatedFullDisk = full;
}

bool prepareFileAtomically(const std::string& path, const std::string& content, std::string& tmp) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    tmp = path + ".tmp-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = writeSome(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == content.size() && fsync(fd) == 0;
    fchmod(fd, 0644);
    if (close(fd) != 0 || !ok) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string tmp;
    if (!prepareFileAtomically(path, content, tmp)) return false;
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string temporaryPathFor(const std::string& path, const std::string& suffix) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + suffix;
}

bool syncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

bool commitFile(const std::string& tmp, const std::string& path) {
    if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    unlink(tmp.c_str());
    return false;
}

} // namespace qle
