#include "platform/DebugOutput.h"

#include <unistd.h>

#include "platform/Utf8.h"

namespace qle::platform {
void debugOutput(const std::string& utf8Text) {
    // write(2) rather than stdio: usable from any thread and unbuffered.
    size_t done = 0;
    while (done < utf8Text.size()) {
        const ssize_t n = write(2, utf8Text.data() + done, utf8Text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
void debugOutput(const std::wstring& text) {
    debugOutput(toUtf8(text));
}
} // namespace qle::platform
