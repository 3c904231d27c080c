#include "support/WriteTrouble.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Utf8.h"
#include "support/DataHome.h"
#include "support/DebugLog.h"

namespace qle::writetrouble {

namespace {

namespace fs = std::filesystem;

// Which kinds were said since the last successful write. Process-wide: the disk and the folders are.
std::array<std::atomic<bool>, 3> g_said{};

std::string folderOf(const std::string& path) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    const fs::path absolute = fs::absolute(parent.empty() ? fs::path(".") : parent, ec);
    return (ec ? parent : absolute.lexically_normal()).string();
}

// The nearest folder on the way to path that exists (a folder not made yet is made in it).
std::string existingFolderOf(const std::string& path) {
    std::error_code ec;
    fs::path folder = folderOf(path);
    while (!folder.empty() && !fs::is_directory(folder, ec) && folder != folder.root_path())
        folder = folder.parent_path();
    return folder.string();
}

std::wstring sentence(Kind kind, const std::string& path, int error) {
    const std::wstring folder = platform::fromUtf8(folderOf(path));
    switch (kind) {
    case Kind::diskFull:
        return L"the disk is full: your progress cannot be saved in " + folder +
               L" until some space is freed there";
    case Kind::notWritable:
        // Known since start-up: the same sentence the terminal was given then.
        if (!DataHome::redirected() && !DataHome::announcement().empty())
            return L"nowhere to save: " + platform::fromUtf8(DataHome::announcement());
        return L"nowhere to save: " + folder + L" cannot be written, so your progress is not kept";
    case Kind::other:
        break;
    }
    return L"your progress could not be saved in " + folder + L": " +
           platform::fromUtf8(error ? std::strerror(error) : "the file could not be written");
}

} // namespace

Kind kindOf(const std::string& path, int error) {
    if (error == ENOSPC || error == EDQUOT) return Kind::diskFull;
    if (error == EROFS || error == EACCES || error == EPERM) return Kind::notWritable;
    // A library that wrote the file itself may not leave its error behind: the folder tells.
    const std::string folder = existingFolderOf(path);
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0) return Kind::diskFull;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Kind::notWritable;
    return Kind::other;
}

void report(const std::string& path, const std::wstring& detail, int error) {
    const Kind kind = kindOf(path, error);
    if (!g_said[static_cast<size_t>(kind)].exchange(true)) {
        DebugLog::logText(Severity::error, L"\n[Saving] ERROR: " + sentence(kind, path, error) + L". \n");
    }
    const std::wstring because = error ? platform::fromUtf8(std::strerror(error)) : L"no reason given";
    DebugLog::logText(Severity::warning, L"[Saving] WARNING: " + detail + L" (" + platform::fromUtf8(path) +
                                             L": " + because + L") \n");
}

void noteWritten() {
    for (std::atomic<bool>& said : g_said)
        said = false;
}

} // namespace qle::writetrouble
