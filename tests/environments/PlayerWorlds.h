#pragma once
// The worlds players and CI runners play in, for the environments tests: a virtual display of a given size
// and depth, qlplay run as a given user with its peak memory watched, the demo game prepared for a quick
// autoplay.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qltest {

// An X server of its own (Xvfb), for screens other than the test display's.
class VirtualDisplay {
public:
    // serverArgs: more options for the server (-extension GLX: a server without OpenGL, as many VNC servers).
    VirtualDisplay(int width, int height, int depth, const std::vector<std::string>& serverArgs = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; } // ":N"
    // Ends the server, as a lost session would.
    void kill();

private:
    pid_t m_pid = -1;
    std::string m_name;
};

struct PlayerRun {
    std::vector<std::string> argv;
    fs::path cwd;
    std::vector<std::string> env; // "NAME=value" added to (or replacing in) the test's own environment
    bool asNobody = false;        // run with the uid and gid of the unprivileged user nobody
    int timeoutMs = 180000;
    // Called about every 50 ms while the process runs, with its pid and the milliseconds since it started.
    std::function<void(pid_t, int)> whileRunning;
};

struct PlayerResult {
    int exitCode = -1; // -1: killed by a signal or by the watch
    int signal = 0;
    bool timedOut = false;
    bool overMemory = false; // killed for passing the memory bound
    long peakRssKb = 0;
    std::string out, err;
};

// Kills the process once its resident memory passes this: the faults these tests guard against grew by
// hundreds of megabytes a second.
constexpr long kMemoryBoundKb = 1536 * 1024;

PlayerResult runPlayer(const PlayerRun& run);

// examples/demo prepared into dir, with fast text and short pauses (the script is the same).
bool prepareDemo(const fs::path& dir, std::string& why);

// Size of the first window on display whose title starts with titlePrefix; false when none.
bool windowSize(const std::string& display, const std::string& titlePrefix, int& width, int& height);

// The build may sit in a folder the user nobody cannot enter (a clone under /root): that player gets a copy
// of qlplay and the libraries beside it in tmp/bin, as an install would give it.
fs::path qlplayForNobody(const fs::path& tmp);

// True when the process runs as root (the user switch and read-only checks need it).
bool isRoot();

} // namespace qltest
