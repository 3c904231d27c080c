#pragma once
// The screen transition through a grey-scale mask image, drawn over the presented frame: each pixel is
// covered (fade-out) or uncovered (fade-in) once the transition's progress passes the mask's value there,
// so dark mask areas go first.
#include <cstdint>

namespace sf {
class RenderTarget;
}

namespace qle {

class Game;
struct NovelState;
} // namespace qle

namespace qle::play {

// Progress 0..255 (higher for long transitions near their end) after elapsed of duration ms (elapsed <=
// duration, duration > 0). Durations under 255 ms scale the elapsed time up instead of dividing by zero.
int32_t maskProgress(int64_t elapsed, int32_t duration);
// The overlay's alpha over a mask value m at progress t.
uint8_t maskOverlayAlpha(int32_t m, int32_t t, bool fadeIn);

// Draws the running transition of state over window, or ends it: a finished transition, a duration of 0
// or less, or a mask image that cannot be loaded. Its end removes every entity after a fade-out and lets
// the parser the transition stopped read on.
void drawMaskTransition(Game& game, NovelState& state, sf::RenderTarget& window);
// Drops the mask and the overlay's GL objects (engine shutdown).
void releaseMaskTransition(Game& game);

} // namespace qle::play
