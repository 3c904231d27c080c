#pragma once
// The sprite code's only contact with the resource pool: fetching pooled textures by resource path and
// making a fresh texture from pixels (the flip command).
#include <memory>
#include <string>

namespace sf {
class Image;
class Texture;
} // namespace sf

namespace qle {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// The media texture inside a pooled texture; null for a null reference.
const sf::Texture* sfTextureOf(const TexturePtr& texture);
// The pool key the texture was loaded under ("" for none).
std::wstring textureNameOf(const TexturePtr& texture);
// Loads "Images/" + file (or a full resource path) through the pool; false (out empty) when it cannot.
bool fetchTexture(TexturePtr& out, const std::wstring& resourcePath);
// A texture that is not pooled, made from pixels and carrying the given name.
TexturePtr makeTextureFromImage(const sf::Image& image, const std::wstring& name);

} // namespace qle
