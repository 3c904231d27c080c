/*
 * Writes text straight to a terminal descriptor that can be swapped while standard error is
 * captured. Debug lines go there only when QUILLANE_LOG is "stderr"; terminal lines always go.
 */
#include "platform/DebugOutput.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/Utf8.h"

namespace qle::platform {
namespace {
// Starts at 2. It is atomic so that a worker can swap it while other threads write.
std::atomic<int> g_terminal{2};
} // namespace
void setTerminalDescriptor(int fd) {
    g_terminal.store(fd);
}
bool debugOutputMirrored() {
    // Read on every call, so a change to the variable takes effect on the next line.
    const char* mode = std::getenv("QUILLANE_LOG");
    return mode && std::strcmp(mode, "stderr") == 0;
}
void terminalOutput(const std::string& utf8Text) {
    // write(2) rather than stdio: usable from any thread and unbuffered.
    const int fd = g_terminal.load();
    size_t done = 0;
    while (done < utf8Text.size()) {
        const ssize_t n = write(fd, utf8Text.data() + done, utf8Text.size() - done);
        // A failed or zero-length write drops the rest of the text without a word.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
void terminalOutput(const std::wstring& text) {
    terminalOutput(toUtf8(text));
}
void debugOutput(const std::string& utf8Text) {
    if (debugOutputMirrored()) terminalOutput(utf8Text);
}
void debugOutput(const std::wstring& text) {
    if (debugOutputMirrored()) terminalOutput(toUtf8(text));
}
} // namespace qle::platform
