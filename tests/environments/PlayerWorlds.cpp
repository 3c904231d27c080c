/*
 * Runs the player and the servers it needs for the environment tests. VirtualDisplay forks an Xvfb
 * server and learns its display number through a pipe. runPlayer forks the game with standard
 * output and error captured to files, then polls it every 50 ms for exit, memory and time, calling
 * the run's whileRunning hook between polls. windowSize walks the X window tree to report a titled
 * window's size, prepareDemo builds the demo game and speeds up its text and pauses, and
 * qlplayForNobody copies the binary to where an unprivileged user can run it.
 */
#include "PlayerWorlds.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// Xlib last: its None macro.
#include <X11/Xlib.h>

extern char** environ;

namespace qltest {

namespace {

// Keeps every entry of the test's own environment whose name no extra entry names, then appends
// all extras in their order. With LANG=en_US in environ and the extra "LANG=C", only LANG=C
// remains; an empty value such as "XDG_DATA_HOME=" still replaces.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// VmRSS is given in kB; 0 comes back when the file or the line is missing, as once the process has
// exited.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The child's side of runPlayer: never returns.
[[noreturn]] void startChild(const PlayerRun& run, const std::string& outFile, const std::string& errFile,
                             std::vector<char*>& args, std::vector<char*>& envp) {
    // The child gets SIGKILL when the test process dies, so no game outlives an aborted test run.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Groups, then gid, then uid: once setuid has dropped root, the other two calls would fail.
    // Code 126 marks a failed user switch or chdir, and 127 a failed exec.
    if (run.asNobody) {
        const passwd* pw = getpwnam("nobody");
        if (!pw || setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
            _exit(126);
    }
    if (chdir(run.cwd.c_str()) != 0) _exit(126);
    // execve does no PATH search, so args[0] must be a path to the program.
    execve(args[0], args.data(), envp.data());
    _exit(127);
}

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height, int depth, const std::vector<std::string>& serverArgs) {
    int fds[2];
    // On failure m_pid stays -1 and m_name empty, so ok() is false and kill() does nothing.
    if (pipe(fds) != 0) return;
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // -ac: the unprivileged player of the read-only test has no key to the server.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-ac",  "-noreset"};
    argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execvp("Xvfb", args.data());
        _exit(127);
    }
    // With the parent's write end closed, the read below sees end of file if Xvfb dies before
    // writing, instead of blocking forever. Xvfb writes the number and a newline: "99\n" gives the
    // name ":99".
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    kill();
}

// Sends SIGTERM and reaps the server; m_pid = -1 makes a second call, such as the destructor after
// an explicit kill, do nothing.
void VirtualDisplay::kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

PlayerResult runPlayer(const PlayerRun& run) {
    PlayerResult result;
    TempDir capture;
    const std::string outFile = (capture / "out").string(), errFile = (capture / "err").string();
    // envp and args point into the strings of env and argv, which must stay alive and unchanged
    // until the fork.
    std::vector<std::string> env = mergedEnvironment(run.env);
    std::vector<std::string> argv = run.argv;
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) startChild(run, outFile, errFile, args, envp);
    int status = 0;
    rusage usage{};
    for (;;) {
        // A non-blocking poll; once the child is reaped, usage holds its ru_maxrss.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        const int elapsed = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
        const long rss = residentKb(pid);
        result.peakRssKb = std::max(result.peakRssKb, rss);
        // Memory is tested first, so a process both over memory and over time counts only as
        // overMemory. With timeoutMs 30000, the first poll past 30000 ms kills it, and the
        // blocking wait4 reaps it.
        if (rss > kMemoryBoundKb || elapsed > run.timeoutMs) {
            result.overMemory = rss > kMemoryBoundKb;
            result.timedOut = !result.overMemory;
            ::kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        // The hook runs after the checks; a hook that blocks, such as one running a second player,
        // holds off these checks until it returns.
        if (run.whileRunning) run.whileRunning(pid, elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // ru_maxrss is in kB on Linux, like the VmRSS samples, and it catches peaks between polls.
    result.peakRssKb = std::max(result.peakRssKb, usage.ru_maxrss);
    // exitCode stays -1 when a signal ended the process.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = readAll(outFile);
    result.err = readAll(errFile);
    return result;
}

// The script runs in dir's parent, and its standard error becomes why on failure. Each setting
// must appear exactly as written, or the result is false with why naming it; only its first
// occurrence is replaced.
bool prepareDemo(const fs::path& dir, std::string& why) {
    const ProcessResult prepared = runProcess(
        {"/bin/bash", std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh", dir.string()},
        dir.parent_path());
    if (prepared.exitCode != 0) {
        why = prepared.err;
        return false;
    }
    std::string config = readFile(dir / "Config/Config.xml");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"sysTextSpeed=\"30\"", "sysTextSpeed=\"2\""},
          {"sysAutoWait=\"1500\"", "sysAutoWait=\"50\""}}) {
        const size_t at = config.find(from);
        if (at == std::string::npos) {
            why = "Config.xml lacks " + from;
            return false;
        }
        config.replace(at, from.size(), to);
    }
    writeFile(dir / "Config/Config.xml", config);
    return true;
}

namespace {
// Depth first from w: a matching window wins before its children are searched, and the children
// are tried in the order XQueryTree gives them.
bool findWindow(Display* display, Window w, const std::string& prefix, int& width, int& height) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        const bool match = std::string(name).rfind(prefix, 0) == 0;
        XFree(name);
        if (match) {
            XWindowAttributes attr{};
            XGetWindowAttributes(display, w, &attr);
            width = attr.width;
            height = attr.height;
            return true;
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findWindow(display, children[i], prefix, width, height);
    if (children) XFree(children);
    return found;
}
} // namespace

bool windowSize(const std::string& display, const std::string& titlePrefix, int& width, int& height) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // Ignoring errors such as BadWindow makes a failed query return instead of Xlib's default
    // handler ending the test process; the handler stays set for the rest of the process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // a window may vanish while looked at
    const bool found = findWindow(d, DefaultRootWindow(d), titlePrefix, width, height);
    XCloseDisplay(d);
    return found;
}

// Every file in the build folder whose name contains ".so" is copied, overwriting earlier copies,
// and the files and the folder get mode 755.
fs::path qlplayForNobody(const fs::path& tmp) {
    const fs::path built = binPath("qlplay");
    const fs::path bin = tmp / "bin";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(built.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name == "qlplay" || name.find(".so") != std::string::npos)
            fs::copy_file(entry.path(), bin / name, fs::copy_options::overwrite_existing);
    }
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    for (const auto& entry : fs::directory_iterator(bin))
        fs::permissions(entry.path(), readable);
    fs::permissions(bin, readable);
    return bin / "qlplay";
}

bool isRoot() {
    return geteuid() == 0;
}

} // namespace qltest
