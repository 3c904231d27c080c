#pragma once
// The camera: never drawn; its current state's transform is applied to every in-camera entity, so moving,
// zooming or rotating it moves the whole scene.
#include "entities/Sprite.h"

namespace qle {

class NCamera : public NEntity {
public:
    explicit NCamera(Game& owner);

    void Update() override;
    bool changesByItself() override { return timeDriven(); }
    bool quietUntilInput() override { return !timeDriven(); }
    void Draw(sf::RenderTarget&, int) override {}
    sSprite* getCurActiveEntity() override;
    sSprite* pushNewCameraState(int line);

    LineMap<sSprite> m_CameraStates;

private:
    void recentre();
};

} // namespace qle
