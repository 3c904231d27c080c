#pragma once
// A logout, Ctrl+C or a service manager's stop (SIGHUP, SIGINT, SIGTERM) asks the game to end the way closing
// its window does. The handlers only note the request; the host's frame loop and everything that waits for
// the player (an error box) look at it, so a stop is never held up by a box nobody will close.

namespace qle::platform {

// Installs the handlers (once; again is harmless).
void installStopSignals();
// True once one of the signals arrived.
bool stopRequested();

} // namespace qle::platform
