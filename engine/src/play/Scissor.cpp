#include "play/Scissor.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/OpenGL.hpp>

namespace qle::play {

Scissor::Scissor(sf::RenderTarget& target, const sf::IntRect& area) : m_target(target) {
    if (!target.setActive(true)) return;
    // OpenGL counts rows from the bottom, in windows and in the graphics library's render textures alike.
    const int height = static_cast<int>(target.getSize().y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, height - area.top - area.height, area.width, area.height);
    m_on = true;
}

Scissor::~Scissor() {
    if (m_on && m_target.setActive(true)) glDisable(GL_SCISSOR_TEST);
}

} // namespace qle::play
