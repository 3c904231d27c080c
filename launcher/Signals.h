#pragma once
// A logout, Ctrl+C or a service manager's stop (SIGHUP, SIGINT, SIGTERM) ends the game the way closing its
// window does: the frame loop sees the request and leaves, and the engine's shutdown writes the player's
// data and closes the log. The handlers are the engine's (installStopSignalHandlers): an error box standing
// open when the signal comes closes by itself.

namespace qlplay {

// Installs the handlers; they only note the request.
void installStopHandlers();
// True once one of the signals arrived.
bool stopRequested();

} // namespace qlplay
