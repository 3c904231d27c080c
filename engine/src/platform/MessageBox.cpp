/*
 * Shows a message in an X11 box, or writes it to the terminal when the display is headless, a stop
 * was asked for, or the box fails. An optional sink sees every message first; it is swapped under
 * a mutex.
 */
#include "platform/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/MessageBoxX11.h"
#include "platform/StopSignals.h"
#include "platform/Utf8.h"

namespace qle::platform {
namespace {
std::mutex g_sinkMutex;
std::function<void(const std::wstring&, const std::wstring&)> g_sink;
} // namespace

bool messageBoxIsHeadless() {
    // QUILLANE_MSGBOX=stderr forces the terminal, and so does a DISPLAY that is unset or empty.
    const char* mode = std::getenv("QUILLANE_MSGBOX");
    if (mode && std::strcmp(mode, "stderr") == 0) return true;
    const char* display = std::getenv("DISPLAY");
    return !display || !*display;
}

void showMessageBox(const std::wstring& text, const std::wstring& caption) {
    std::function<void(const std::wstring&, const std::wstring&)> sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // Copied under the lock and called outside it, so a slow sink does not block
        // setMessageBoxSink.
        sink = g_sink;
    }
    if (sink) sink(text, caption);
    // A game asked to stop is leaving: a box would hold the player's data until someone clicked it.
    if (!messageBoxIsHeadless() && !stopRequested() && showX11MessageBox(text, caption)) return;
    terminalOutput("[MSGBOX] " + toUtf8(text) + "\n");
}

void setMessageBoxSink(std::function<void(const std::wstring&, const std::wstring&)> sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

} // namespace qle::platform
