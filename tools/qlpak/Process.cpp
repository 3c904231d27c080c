/*
 * Runs external programs through posix_spawnp, never a shell, with the child's standard output
 * duplicated onto a given descriptor. runProgram points it at a pipe and collects everything into
 * a string; runProgramTo points it at the caller's descriptor. Both then wait for the child and
 * give its exit status, or -1.
 */
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace qlpak {

namespace {

// Starts argv with its standard output on outFd; the child's id, or -1.
pid_t start(const std::vector<std::string>& argv, int outFd) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "qlpak: cannot run %s: %s\n", args[0], std::strerror(rc));
        return -1;
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProcessOutput runProgram(const std::vector<std::string>& argv) {
    ProcessOutput result;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copy on STDOUT_FILENO does not
    // carry the flag, so only that one stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    const pid_t pid = start(argv, fds[1]);
    // The parent's write end must be closed before reading, or read would never return 0 and the
    // loop would never end. If start failed, read returns 0 at once and exitCode stays -1.
    close(fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (pid > 0) result.exitCode = waitFor(pid);
    return result;
}

int runProgramTo(const std::vector<std::string>& argv, int outFd) {
    const pid_t pid = start(argv, outFd);
    return pid > 0 ? waitFor(pid) : -1;
}

} // namespace qlpak
