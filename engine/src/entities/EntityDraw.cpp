#include "entities/EntityDraw.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "entities/Camera.h"
#include "services/Services.h"

namespace qle {

std::map<std::wstring, std::shared_ptr<sf::Shader>>& shaderPool() {
    static std::map<std::wstring, std::shared_ptr<sf::Shader>> pool;
    return pool;
}

namespace {

sf::RenderStates entityRenderStates(NEntity& entity, const sf::Texture* texture) {
    sf::RenderStates states;
    const NovelState* state = Services::SysVars();
    if (entity.isInCamera() && state && state->entities.pCamera) {
        if (const sSprite* cam = state->entities.pCamera->getCurActiveEntity())
            states.transform = cam->getTransform();
    }
    if (const ShaderEffect* effect = entity.currentShaderEffect()) {
        const float duration = effect->duration;
        const float fraction = duration > 0 ? entity.shaderElapsed() / duration : 1.f;
        entity.noteShaderDrawn(fraction);
        auto& pool = shaderPool();
        auto it = pool.find(effect->name);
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
    const sf::RenderStates states = entityRenderStates(entity, sprite.getTexture());
    const NovelState* state = Services::SysVars();
    if (state && state->boundingBoxDisplay) {
        const sf::IntRect rect = sprite.getTextureRect();
        sf::RectangleShape box(sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height)));
        box.setOrigin(sprite.getOrigin());
        box.setPosition(sprite.getPosition());
        box.setScale(sprite.getScale());
        box.setFillColor(sf::Color::Transparent);
        box.setOutlineColor(sf::Color(255, 0, 0, 255));
        box.setOutlineThickness(-4.f);
        sf::RenderStates boxStates = states;
        boxStates.shader = nullptr;
        target.draw(box, boxStates);
    }
    target.draw(sprite, states);
}

} // namespace qle
