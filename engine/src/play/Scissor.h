#pragma once
// Limits drawing into a render target to one rectangle of its pixels for as long as it lives (OpenGL's
// scissor test; the graphics library has no clipping of its own). Clearing is limited too.
#include <SFML/Graphics/Rect.hpp>

namespace sf {
class RenderTarget;
}

namespace qle::play {

class Scissor {
public:
    // area: pixels of target, origin at the top left as the graphics library counts them.
    Scissor(sf::RenderTarget& target, const sf::IntRect& area);
    ~Scissor();
    Scissor(const Scissor&) = delete;
    Scissor& operator=(const Scissor&) = delete;

private:
    sf::RenderTarget& m_target;
    bool m_on = false;
};

} // namespace qle::play
