// An image file loaded through the texture pool (the loose file Images/fuzz.png; the decoder picks the
// format from the content) and drawn, as a sprite command would use it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "host/Games.h"
#include "FuzzGame.h"
#include "resources/ResourcePool.h"
#include "services/Game.h"

extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The window and the first play start before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::startPlay(L"fuzz.txt", L"wait\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!qlfuzz::haveDisplay()) return 0;
    qlfuzz::writeGameFile("Images/fuzz.png", qlfuzz::bytes(data, size));
    std::shared_ptr<qle::Texture> texture;
    if (qle::ResourcePool::getResource(texture, L"Images/fuzz.png", true) &&
        qle::currentGame().pRenderTexture) {
        sf::Sprite sprite(*texture);
        sprite.setScale(0.25f, 0.25f);
        qle::currentGame().pRenderTexture->draw(sprite);
        qle::currentGame().pRenderTexture->display();
        qle::ResourcePool::rel(texture, true);
    }
    qle::ResourcePool::releaseAllResources<qle::Texture>();
    return 0;
}
