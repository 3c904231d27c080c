// qlplay as a child process for the benchmarks that measure a real window: started in a game folder with
// its standard error on a pipe (where the log is mirrored), awaited by a log line, and killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qlbench {

struct Child {
    pid_t pid = -1;
    int err = -1; // read end of the child's standard error (the engine's log when it is mirrored)
};

struct ChildOptions {
    std::vector<std::string> args;     // after the program's name
    std::vector<std::string> setEnv;   // "NAME=value"
    std::vector<std::string> unsetEnv; // names
    bool logToStderr = true;           // QUILLANE_LOG=stderr: every log line on the pipe
    bool quietStdout = false;          // standard output to /dev/null
    std::string program;               // another program to start instead of qlplay
};

// QUILLANE_BENCH_QLPLAY names another qlplay to measure (for example one built from an older commit).
inline std::string qlplayPath() {
    const char* other = std::getenv("QUILLANE_BENCH_QLPLAY");
    return other && *other ? other : std::string(QUILLANE_BIN_DIR) + "/qlplay";
}

inline Child startQlplay(const std::filesystem::path& game, const ChildOptions& options = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const std::string qlplay = options.program.empty() ? qlplayPath() : options.program;
    std::vector<char*> argv{const_cast<char*>(qlplay.c_str())};
    for (const std::string& arg : options.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        if (options.quietStdout) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, 1);
        }
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        // OpenAL's null output unless QUILLANE_BENCH_ALSOFT_DRIVERS names another ("nodevice": no device;
        // "default": OpenAL probes what the machine has, as on a player's machine).
        const char* drivers = std::getenv("QUILLANE_BENCH_ALSOFT_DRIVERS");
        if (drivers && std::strcmp(drivers, "default") == 0)
            unsetenv("ALSOFT_DRIVERS");
        else
            setenv("ALSOFT_DRIVERS", drivers && *drivers ? drivers : "null", 1);
        if (options.logToStderr) setenv("QUILLANE_LOG", "stderr", 1);
        for (const std::string& name : options.unsetEnv)
            unsetenv(name.c_str());
        for (const std::string& entry : options.setEnv)
            putenv(const_cast<char*>(entry.c_str()));
        if (chdir(game.c_str()) != 0) _exit(126);
        execv(qlplay.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Reads the child's standard error until text shows up (false when the pipe closes or time runs out).
inline bool waitForText(const Child& child, const std::string& text, int timeoutMs) {
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{child.err, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(child.err, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
        if (seen.size() > 1 << 20) seen.erase(0, seen.size() - text.size());
    }
    return false;
}

inline void stop(Child& child) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    close(child.err);
}

// Keeps the child's standard error drained so that its log never blocks on a full pipe.
inline void drain(const Child& child, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{child.err, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(child.err, buf, sizeof buf) <= 0) return;
    }
}

// Processor time (user and system, all threads) that process pid has used, in seconds.
inline double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/<pid>/status in MB: VmRSS (all resident pages) or RssAnon (the process's own memory,
// without mapped libraries such as the software OpenGL renderer).
inline double residentMB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

inline bool isDriverMapping(const std::string& path) {
    for (const char* part :
         {"libLLVM", "swrast", "_dri.so", "/dri/", "libGL", "libOpenGL", "libgallium", "libglapi"})
        if (path.find(part) != std::string::npos) return true;
    return false;
}

// Resident memory in MB: all of it and what the OpenGL driver's mappings hold; and the same for anonymous
// pages only (the process's own memory: heap, stacks, written library data), which leaves out the pages
// of shared libraries read from their files.
struct Resident {
    double total = 0, driver = 0, anon = 0, driverAnon = 0;
};
inline Resident residentMB(pid_t pid) {
    Resident r;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, path;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            // A mapping's header: address range, permissions, offset, device, inode, path.
            std::istringstream header(line);
            std::string skip;
            for (int i = 0; i < 5; ++i)
                header >> skip;
            path.clear();
            header >> path;
        } else if (line.rfind("Rss:", 0) == 0) {
            const double mb = std::stod(line.substr(4)) / 1024.0;
            r.total += mb;
            if (isDriverMapping(path)) r.driver += mb;
        } else if (line.rfind("Anonymous:", 0) == 0) {
            const double mb = std::stod(line.substr(10)) / 1024.0;
            r.anon += mb;
            if (isDriverMapping(path)) r.driverAnon += mb;
        }
    }
    return r;
}

// The share of one core the child uses over `duration` once half a second past its start-up, its output
// drained meanwhile.
inline double idleCpuShare(const Child& child, std::chrono::milliseconds duration) {
    drain(child, std::chrono::milliseconds(500));
    const double before = cpuSeconds(child.pid);
    const auto begin = std::chrono::steady_clock::now();
    drain(child, duration);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return (cpuSeconds(child.pid) - before) / wall;
}

} // namespace qlbench
