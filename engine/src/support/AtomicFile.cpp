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
thread_local int g_lastError = 0;

// Every temporary file is named after its target and this process, so a later start can tell the files a
// killed process left (staleTemporaryFile) from those a running copy is writing.
std::string temporaryName(const std::string& path, const std::string& unique) {
    return path + ".tmp-" + std::to_string(getpid()) + "-" + unique;
}

// Keeps the reason of a failed step for lastWriteError (the cleanup after it may change errno).
bool failed() {
    g_lastError = errno;
    return false;
}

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
    tmp = temporaryName(path, "XXXXXX");
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return failed();
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = writeSome(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == content.size() || failed();
    ok = ok && (fsync(fd) == 0 || failed());
    fchmod(fd, 0644);
    ok = (close(fd) == 0 || failed()) && ok;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string tmp;
    if (!prepareFileAtomically(path, content, tmp)) return false;
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        failed();
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string temporaryPathFor(const std::string& path, const std::string& suffix) {
    static std::atomic<unsigned> counter{0};
    return temporaryName(path, "n" + std::to_string(++counter)) + suffix;
}

bool syncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return failed();
    const bool ok = fsync(fd) == 0 || failed();
    return (close(fd) == 0 || failed()) && ok;
}

bool commitFile(const std::string& tmp, const std::string& path) {
    if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    failed();
    unlink(tmp.c_str());
    return false;
}

int lastWriteError() {
    return g_lastError;
}

void noteWriteError(int error) {
    g_lastError = error;
}

} // namespace qle
