/*
 * Draw path for sprite entities. It builds render states from the camera transform, applied only
 * to in-camera entities, and from the entity's current shader effect, looked up by name in a
 * process-wide pool. It can outline each sprite in red, and it computes the pixel area a draw can
 * touch so a redraw can be limited to it. Drawing reports the effect's progress back to the
 * entity, which keeps the entity time-driven until the effect has been drawn to its end.
 */
#include "entities/EntityDraw.h"

#include <algorithm>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "entities/Camera.h"
#include "services/Game.h"

namespace qle {

std::map<std::wstring, std::shared_ptr<sf::Shader>>& shaderPool() {
    // A function-local static, so every game in the process shares one pool, created on first use.
    static std::map<std::wstring, std::shared_ptr<sf::Shader>> pool;
    return pool;
}

namespace {

sf::Transform cameraTransform(NEntity& entity) {
    Game& game = entity.game;
    const NovelState* state = game.SysVars();
    // Identity unless the entity is in camera, the state exists, a camera is set and the camera
    // has a sprite state.
    if (entity.isInCamera() && state && state->entities.pCamera) {
        if (const sSprite* cam = state->entities.pCamera->getCurActiveEntity()) return cam->getTransform();
    }
    return sf::Transform::Identity;
}

sf::RenderStates entityRenderStates(NEntity& entity, const sf::Texture* texture) {
    sf::RenderStates states;
    states.transform = cameraTransform(entity);
    if (const ShaderEffect* effect = entity.currentShaderEffect()) {
        const float duration = effect->duration;
        // Zero duration shows the end at once; e.g. a duration of 500 with 250 ms elapsed gives
        // 0.5.
        const float fraction = duration > 0 ? entity.shaderElapsed() / duration : 1.f;
        entity.noteShaderDrawn(fraction);
        auto& pool = shaderPool();
        auto it = pool.find(effect->name);
        // An unknown name or an empty pointer draws with no shader, but the fraction is still
        // reported.
        if (it != pool.end() && it->second) {
            sf::Shader& shader = *it->second;
            if (texture) shader.setUniform("texture", *texture);
            shader.setUniform("time_passed_fraction", fraction);
            states.shader = &shader;
        }
    }
    return states;
}

} // namespace

void DrawEntity(sf::RenderTarget& target, const sf::Sprite& sprite, NEntity& entity) {
    Game& game = entity.game;
    const sf::RenderStates states = entityRenderStates(entity, sprite.getTexture());
    const NovelState* state = game.SysVars();
    if (state && state->boundingBoxDisplay) {
        const sf::IntRect rect = sprite.getTextureRect();
        sf::RectangleShape box(sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height)));
        box.setOrigin(sprite.getOrigin());
        box.setPosition(sprite.getPosition());
        box.setScale(sprite.getScale());
        box.setFillColor(sf::Color::Transparent);
        box.setOutlineColor(sf::Color(255, 0, 0, 255));
        // A negative thickness draws the outline inside the box, and the box keeps the camera
        // transform but not the shader.
        box.setOutlineThickness(-4.f);
        sf::RenderStates boxStates = states;
        boxStates.shader = nullptr;
        target.draw(box, boxStates);
    }
    target.draw(sprite, states);
}

sf::IntRect drawnArea(const sf::RenderTarget& target, const sf::Sprite& sprite, NEntity& entity) {
    // The camera transform is applied to the sprite's bounds, and the resulting axis-aligned
    // rectangle is mapped to pixels.
    const sf::FloatRect bounds = cameraTransform(entity).transformRect(sprite.getGlobalBounds());
    const sf::Vector2i a = target.mapCoordsToPixel({bounds.left, bounds.top});
    const sf::Vector2i b = target.mapCoordsToPixel({bounds.left + bounds.width, bounds.top + bounds.height});
    const sf::Vector2u size = target.getSize();
    // Corners may map in either order, hence min and max. The rectangle grows 1 px left and up and
    // 2 px right and down, e.g. x from 10 to 50 on a 40-px target gives left 9, right 40 and width
    // 31.
    const int left = std::max(std::min(a.x, b.x) - 1, 0);
    const int top = std::max(std::min(a.y, b.y) - 1, 0);
    const int right = std::min(std::max(a.x, b.x) + 2, static_cast<int>(size.x));
    const int bottom = std::min(std::max(a.y, b.y) + 2, static_cast<int>(size.y));
    // An area lying wholly outside the target comes out with zero size.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

} // namespace qle
