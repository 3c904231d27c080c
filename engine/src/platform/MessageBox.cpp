// Interim: headless output only; the windowed box replaces it.
#include "platform/MessageBox.h"

#include <cstdio>

#include "support/NHelper.h"

namespace qle::platform {
namespace {
std::function<void(const std::wstring&, const std::wstring&)> g_sink;
}

void showMessageBox(const std::wstring& text, const std::wstring& caption) {
    if (g_sink) g_sink(text, caption);
    std::fprintf(stderr, "[MSGBOX] %s\n", NHelper::ws2s(text).c_str());
}

void setMessageBoxSink(std::function<void(const std::wstring&, const std::wstring&)> sink) { g_sink = std::move(sink); }
} // namespace qle::platform
