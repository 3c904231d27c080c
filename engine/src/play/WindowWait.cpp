// Waiting for the window between updates: on the graphics library's X connection (where the window's input
// arrives) and on the exposure watch's, until the next frame slot.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <SFML/Graphics/RenderWindow.hpp>

#include "play/Play.h"
#include "platform/WindowExposure.h"
#include "services/Game.h"

// Xlib after SFML (its None macro).
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace qle::play {

void waitForWindowEvents(Game& game, int maxMs) {
    const int wait = std::min(maxMs, msUntilNextFrame(game));
    if (wait <= 0) return;
    ::Display* own = nullptr;
    // The window's OpenGL context is current on this thread between updates; its display is the library's
    // connection, the one that receives the window's events.
    if (game.pRenderWindow && game.pRenderWindow->isOpen()) own = glXGetCurrentDisplay();
    if (!own) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        return;
    }
    if (XEventsQueued(own, QueuedAfterFlush) > 0) return; // already read, not yet handled
    pollfd fds[2] = {{ConnectionNumber(own), POLLIN, 0}, {platform::exposureWatchFd(), POLLIN, 0}};
    poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
}

} // namespace qle::play
