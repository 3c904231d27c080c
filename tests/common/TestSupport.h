#pragma once
// Helpers shared by every test executable: temporary game folders, files, and running programs.
#include <filesystem>
#include <string>
#include <vector>

namespace qltest {

namespace fs = std::filesystem;

// A fresh folder below the system temp directory, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& rel) const { return m_path / rel; }

private:
    fs::path m_path;
};

void writeFile(const fs::path& file, const std::string& content); // creates parent folders
std::string readFile(const fs::path& file);                       // "" when missing

struct ProcessResult {
    int exitCode = -1; // -1 when it did not exit normally (signal or timeout)
    bool timedOut = false;
    int signal = 0;     // the signal that ended it, 0 when it exited
    long peakRssKb = 0; // its peak resident memory
    std::string out;
    std::string err;
};

// Runs argv[0] with the given arguments in cwd, with extra "NAME=value" environment entries; kills it after
// timeoutMs.
ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                         const std::vector<std::string>& extraEnv = {}, int timeoutMs = 30000);

// Path of a built program (qlplay, tools) in the build's bin folder.
fs::path binPath(const std::string& name);

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir);
    ~ScopedCwd();

private:
    fs::path m_old;
};

} // namespace qltest

namespace qltest {

// A virtual X display of the test's own (Xvfb -displayfd), so tests that send real input with xdotool never
// click into another test's window, and no other window covers pixels read back, when CTest runs tests in
// parallel. Sets DISPLAY for this process and the programs it starts (restored at the end); the server stops
// when the test process ends. ok() is false when Xvfb cannot start.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool ok() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }

private:
    int m_pid = -1;
    std::string m_name;
    std::string m_savedDisplay;
    bool m_hadDisplay = false;
};

} // namespace qltest
