#pragma once
// The draw service every entity draws through: camera transform for in-camera entities, the entity's
// shader effect, and the editor's bounding boxes.
#include <map>
#include <memory>
#include <string>

#include <SFML/Graphics/Rect.hpp>

namespace sf {
class RenderTarget;
class Shader;
class Sprite;
} // namespace sf

namespace qle {

class Game;

class NEntity;

// Fragment shaders by name, filled by the shader command.
std::map<std::wstring, std::shared_ptr<sf::Shader>>& shaderPool();

void DrawEntity(sf::RenderTarget& target, const sf::Sprite& sprite, NEntity& entity);
// The pixels of target that DrawEntity(target, sprite, entity) can touch, with a pixel of margin for
// filtering, clipped to the target.
sf::IntRect drawnArea(const sf::RenderTarget& target, const sf::Sprite& sprite, NEntity& entity);

} // namespace qle
