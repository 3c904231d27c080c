#include "support/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/Utf8.h"
#include "support/GamePath.h"

namespace qle::InstanceLock {

namespace {
// Copy numbers beyond this are not tried: the last one is shared rather than the search going on for ever.
constexpr int kMaxCopies = 16;

std::string lockPath(const std::wstring& name) {
    return platform::toUtf8(GamePath::writable(L"SaveData/" + name));
}

int openLockFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// True when this process now holds the lock of copy n (its descriptor stays open until the process ends).
// *blocked tells that the lock exists and another process holds it.
bool tryCopy(int n, bool& blocked) {
    blocked = false;
    const int fd = openLockFile(lockPath(n == 1 ? L"copy.lock" : L"copy." + std::to_wstring(n) + L".lock"));
    if (fd < 0) return true; // nothing can be written there: no other copy can be told apart either
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    blocked = errno == EWOULDBLOCK;
    ::close(fd);
    return !blocked;
}
} // namespace

int claim(bool allowSecond) {
    for (int n = 1; n <= kMaxCopies; ++n) {
        bool blocked = false;
        if (tryCopy(n, blocked)) {
            if (n > 1) GamePath::logName = L"debug." + std::to_wstring(n) + L".txt";
            return n;
        }
        if (!allowSecond) return 0;
    }
    GamePath::logName = L"debug." + std::to_wstring(kMaxCopies) + L".txt";
    return kMaxCopies;
}

int lockGlobalData() {
    const int fd = openLockFile(lockPath(L"global0.lock"));
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

void unlockGlobalData(int fd) {
    if (fd < 0) return;
    flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace qle::InstanceLock
