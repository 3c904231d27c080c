/*
 * Implements the shared test helpers: temporary folders with unique names that are removed on
 * destruction, whole-file writes and reads, running a program while collecting its output, and a
 * private Xvfb display. runProcess builds each child's environment from this process's environ at
 * call time. A PrivateDisplay made earlier has already set DISPLAY here, so every program started
 * after it, qlplay or xdotool, reaches the same private server. Both runProcess and PrivateDisplay
 * fork and exec by absolute path, and neither searches PATH.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace qltest {

// create_directory returns false when the name already exists. A collision on pid plus random
// number therefore just draws another name.
TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        m_path = fs::temp_directory_path() /
                 ("quillane-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(m_path, ec)) break;
    }
}

// The error_code overload keeps the destructor from throwing.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void writeFile(const fs::path& file, const std::string& content) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {
// One read of at most 4096 bytes. End of file, or a failed read, marks the pipe closed.
void drain(int fd, std::string& into, bool& open) {
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
        into.append(buf, static_cast<size_t>(n));
    else
        open = false;
}
} // namespace

// Collects stdout and stderr until both pipes reach end of file or timeoutMs passes, then reaps
// the child.
ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                         const std::vector<std::string>& extraEnv, int timeoutMs) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;

    // An extra entry replaces the inherited one of the same name (getenv would find the first of two).
    const auto overridden = [&](const std::string& entry) {
        // The prefix includes '=', so "DISPLAY=:0" is dropped for an extra "DISPLAY=:5" but not
        // for "DISPLAYX=1".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const auto& kv : extraEnv)
            if (kv.compare(0, name.size(), name) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    for (const auto& kv : extraEnv)
        env.push_back(kv);
    // execve takes mutable char pointers. These point into env and argCopy, which must stay
    // unchanged until the exec.
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    // In the child, exit code 126 means chdir failed and 127 means execve failed. argv[0] must be
    // a path, because execve does no PATH search.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // The parent closes the write ends so that reads report end of file once the child side closes
    // them.
    close(outPipe[1]);
    close(errPipe[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // The remaining time is recomputed on every pass. When it reaches zero the child gets
        // SIGKILL, and the exit status is then left at -1.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outPipe[0], static_cast<short>(outOpen ? POLLIN : 0), 0},
                         {errPipe[0], static_cast<short>(errOpen ? POLLIN : 0), 0}};
        // A poll timeout or error goes back to the deadline check.
        if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        // POLLHUP is included so that a closed pipe is read once more and seen as end of file.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) drain(outPipe[0], result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) drain(errPipe[0], result.err, errOpen);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 blocks until the child ends. ru_maxrss is reported in kilobytes.
    wait4(pid, &status, 0, &usage);
    result.peakRssKb = usage.ru_maxrss;
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

fs::path binPath(const std::string& name) {
    // QUILLANE_BIN_DIR comes from the build definitions.
    return fs::path(QUILLANE_BIN_DIR) / name;
}

// The old directory is saved before changing, and the destructor restores it without throwing.
ScopedCwd::ScopedCwd(const fs::path& dir) : m_old(fs::current_path()) {
    fs::current_path(dir);
}
ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    fs::current_path(m_old, ec);
}

} // namespace qltest

namespace qltest {

// Starts Xvfb with -displayfd pointing at a pipe and a 1280x720x24 screen. The server writes its
// display number followed by a newline once it accepts connections. If nothing arrives within 15
// s, m_name stays empty, ok() is false and DISPLAY is untouched.
PrivateDisplay::PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        // The server lives exactly as long as the test process: the engine and the window library keep
        // their X connections open until exit, and losing the server before that ends the process.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-noreset",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    m_pid = pid;
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // Polling in 100 ms steps lets the 15 s deadline be checked between waits.
        if (poll(&pfd, 1, 100) <= 0) continue;
        char c;
        // End of file, such as from a server that died, also ends the read.
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    m_name = ":" + number;
    // The previous DISPLAY is saved so the destructor can restore it, or unset it if there was
    // none.
    if (const char* d = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_savedDisplay = d;
    }
    setenv("DISPLAY", m_name.c_str(), 1);
}

// Only the environment is restored here. The server itself ends through PR_SET_PDEATHSIG when this
// process exits.
PrivateDisplay::~PrivateDisplay() {
    if (m_name.empty()) return;
    if (m_hadDisplay)
        setenv("DISPLAY", m_savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace qltest
