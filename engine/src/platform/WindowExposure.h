#pragma once
// The X server's requests to draw the window again, which the graphics library does not report: the window
// was mapped, uncovered, resized or moved. Xlib stays in the .cpp (its None macro clashes with SFML's).

namespace qle::platform {

// True when the window was exposed since the last call, or is a window not watched before (it is watched
// from now on, on a connection of its own). 0 (no window) is never exposed.
bool windowExposed(unsigned long window);
// Closes the watching connection (engine shutdown, while the X server is still there: the next engine may
// run on another display).
void stopWatchingWindow();
// The watching connection's file descriptor (readable when an exposure is waiting), or -1.
int exposureWatchFd();

} // namespace qle::platform
