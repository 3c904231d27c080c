/*
 * Turns a script's target into a single argument for xdg-open, then starts xdg-open without a
 * shell and reaps it on a detached thread. desktopOpenArgument decides what openWithDesktop may be
 * given: it refuses absolute paths, ".." parts and URL schemes.
 */
#include "platform/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/Utf8.h"

extern char** environ;

namespace qle::platform {

namespace {

// Splits the path on both '/' and '\\'. For example, "a/../b" has the part ".." and gives true,
// while "a..b" gives false.
bool hasDotDotComponent(const std::wstring& path) {
    size_t start = 0;
    // The <= test also checks the part after the last separator. Once end + 1 passes the size, the
    // loop ends.
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = path.size();
        if (path.compare(start, end - start, L"..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool desktopOpenArgument(const std::wstring& target, const std::wstring& prefix, std::string& argument) {
    if (target.empty()) return false;
    if (target.rfind(L"www.", 0) == 0) {
        argument = "http://" + toUtf8(target);
        return true;
    }
    if (target[0] == L'/' || target[0] == L'\\' || hasDotDotComponent(target) ||
        target.find(L"://") != std::wstring::npos)
        return false;
    std::wstring path = prefix + target;
    // Checked on prefix + target. For example, an empty prefix and "-x.pdf" give "./-x.pdf", so
    // xdg-open never reads the argument as an option.
    if (path[0] == L'-') path = L"./" + path;
    argument = toUtf8(path);
    return true;
}

bool openWithDesktop(const std::string& argument) {
    std::string program = "xdg-open";
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH. A nonzero result means nothing was started and no pid needs
    // reaping.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may wait for the application it started; the frame must not.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace qle::platform
