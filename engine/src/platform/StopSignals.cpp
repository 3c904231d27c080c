#include "platform/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace qle::platform {

namespace {
volatile std::sig_atomic_t g_stop = 0;

void onStop(int) {
    g_stop = 1;
}
} // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for the window's events or a box's returns at once, so the stop is seen at once.
    action.sa_flags = 0;
    for (int signal : {SIGHUP, SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

bool stopRequested() {
    return g_stop != 0;
}

} // namespace qle::platform
