#include "entities/Camera.h"

#include "services/Game.h"

namespace qle {

NCamera::NCamera(Game& owner) : NEntity(owner) {
    nType = NTYPE_CAMERA;
    if (!m_CameraStates.set(sSprite(), false)) m_CameraStates.setAt(0, sSprite());
    recentre();
}

// Origin at the window centre with the position following it: the transform stays the identity while
// rotation and zoom act about the centre of the view.
void NCamera::recentre() {
    sSprite* state = m_CameraStates.latest();
    if (!state) return;
    setOriginKeepPlace(*state, sf::Vector2f(0, 0));
    centerEntityOrigin(this);
}

void NCamera::Update() {
    if (!game.isApplication) recentre(); // the editor's view size can change
    m_CameraStates.trim();
    NEntity::Update();
}

sSprite* NCamera::getCurActiveEntity() {
    m_CameraStates.trim();
    return m_CameraStates.latest();
}

sSprite* NCamera::pushNewCameraState(int line) {
    if (!inGameMode(game)) m_CameraStates.eraseFrom(line);
    m_CameraStates.trim();
    if (!m_CameraStates.newestPlayEntry()) {
        const sSprite copy = m_CameraStates.current();
        m_CameraStates.set(copy, true); // keyed like every other state history
    }

    return getCurActiveEntity();
}

} // namespace qle
