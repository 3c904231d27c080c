/*
 * Keeps the sprite code apart from the resource pool: pooled textures are fetched by resource path
 * through the pool, while makeTextureFromImage builds an unpooled texture from an image, returning
 * null when loading fails and otherwise smoothing it and giving it the name.
 */
#include "entities/TextureLoad.h"

#include <SFML/Graphics/Image.hpp>

#include "resources/ResourcePool.h"

namespace qle {

const sf::Texture* sfTextureOf(const TexturePtr& texture) {
    return texture.get();
}

std::wstring textureNameOf(const TexturePtr& texture) {
    return texture ? texture->name : std::wstring();
}

bool fetchTexture(TexturePtr& out, const std::wstring& resourcePath) {
    return ResourcePool::getResource(out, resourcePath, false);
}

TexturePtr makeTextureFromImage(const sf::Image& image, const std::wstring& textureName) {
    auto texture = std::make_shared<Texture>();
    if (!texture->loadFromImage(image)) return nullptr;
    texture->setSmooth(true); // like pooled textures
    texture->name = textureName;
    return texture;
}

} // namespace qle
