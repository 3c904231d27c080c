/*
 * Writes files safely by first putting content into a temporary file beside the target, named from
 * the target, the process id and a unique part. That file is written, fsync'd and closed before
 * rename puts it in place, and a failed step removes it. writeFileAtomically does both steps at
 * once, while prepareFileAtomically and commitFile split them for group writes. The errno of each
 * failed step is kept per thread for lastWriteError. removeStaleTemporaryFiles reads those same
 * names back to delete leftovers of processes that have ended.
 */
#include "support/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace qle {

namespace {
// Atomic, because tests may set it on one thread while a writer reads it on another.
std::atomic<bool> g_simulatedFullDisk{false};
// Kept per thread, so concurrent writers each report their own failure.
thread_local int g_lastError = 0;

// Every temporary file is named after its target and this process, so a later start can tell the files a
// killed process left (staleTemporaryFile) from those a running copy is writing.
std::string temporaryName(const std::string& path, const std::string& unique) {
    // For example, "save.xml" written by process 1234 with unique part "n1" gives
    // "save.xml.tmp-1234-n1".
    return path + ".tmp-" + std::to_string(getpid()) + "-" + unique;
}

// Keeps the reason of a failed step for lastWriteError (the cleanup after it may change errno).
bool failed() {
    // Returns false, so it fits in expressions like "fsync(fd) == 0 || failed()" that record errno
    // only when the step fails.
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
    // mkstemp replaces the trailing XXXXXX in place, which needs the writable buffer of tmp.
    tmp = temporaryName(path, "XXXXXX");
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return failed();
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = writeSome(fd, content.data() + done, content.size() - done);
        // A write that fails or writes nothing leaves done short of the size, and the next line
        // records errno.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == content.size() || failed();
    ok = ok && (fsync(fd) == 0 || failed());
    // mkstemp creates the file readable by its owner only, so it is widened before it takes the
    // target's place.
    fchmod(fd, 0644);
    // close comes first in the expression, so the descriptor is closed even when an earlier step
    // failed.
    ok = (close(fd) == 0 || failed()) && ok;
    // On any failure only the temporary file is removed, and the target is never touched.
    if (!ok) unlink(tmp.c_str());
    return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string tmp;
    if (!prepareFileAtomically(path, content, tmp)) return false;
    // The temporary file sits in the target's own folder, so rename stays on one file system and
    // replaces the target as a whole.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        failed();
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string temporaryPathFor(const std::string& path, const std::string& suffix) {
    // For example, "pic.png" with suffix ".png" gives "pic.png.tmp-1234-n1.png", which the stale
    // check reads back by stripping ".png".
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

namespace {

bool alphanumeric(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool processEnded(const std::string& digits) {
    // Nine digits at most keeps std::stol within range and the value inside pid_t.
    if (digits.empty() || digits.size() > 9) return false;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 only tests whether the process exists. ESRCH means there is none, while EPERM means
    // it exists under another user, so that file is kept.
    return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// "<target>.tmp-<pid>-<unique>" (unique alphanumeric, then ".png" for a slot's picture) of an ended
// process, or the older "<target>.tmp-XXXXXX" of mkstemp when untouched for an hour.
bool staleTemporaryName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const size_t at = name.rfind(".tmp-");
    // A name that starts with ".tmp-" has no target part, so it is not one of these files.
    if (at == std::string::npos || at == 0) return false;
    std::string rest = name.substr(at + 5);
    // For example, "slot1.png.tmp-1234-n5.png" gives rest "1234-n5", which splits into pid "1234"
    // and unique part "n5".
    if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".png") == 0) rest.resize(rest.size() - 4);
    const size_t dash = rest.find('-');
    if (dash != std::string::npos)
        return processEnded(rest.substr(0, dash)) && alphanumeric(rest.substr(dash + 1));
    // Without a dash, only the six-character mkstemp form qualifies.
    if (rest.size() != 6 || !alphanumeric(rest)) return false;
    struct stat st {};
    // 3600 seconds is one hour.
    return stat(file.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime > 3600;
}

} // namespace

size_t removeStaleTemporaryFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    size_t removed = 0;
    // An empty folder means the working directory, and an error opening or advancing the directory
    // ends the scan quietly.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code fileError;
        // An error on one file only skips that file.
        if (it->is_regular_file(fileError) && staleTemporaryName(it->path()) &&
            fs::remove(it->path(), fileError))
            ++removed;
    }
    return removed;
}

int lastWriteError() {
    return g_lastError;
}

void noteWriteError(int error) {
    g_lastError = error;
}

} // namespace qle
