#pragma once
// Redirects the process's standard error (file descriptor 2) into a temporary file for the lifetime of
// the object, so tests can read what the engine printed there (debugger output, headless message boxes).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"

namespace qltest {

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = open((m_dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written so far (capture continues).
    std::string text() const {
        std::fflush(stderr);
        return readFile(m_dir / "stderr.txt");
    }
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }

private:
    TempDir m_dir;
    int m_saved = -1;
};

} // namespace qltest
