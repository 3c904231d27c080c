#pragma once
// NEntity: what every scene object shares. Values an entity takes are kept in LineMaps keyed by the main
// script line that set them, which is how the editor rewinds the scene to an earlier line.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include "services/LineMap.h"
#include "entities/NType.h"
#include "entities/Tween.h"

namespace sf {
class RenderTarget;
class Transformable;
} // namespace sf

namespace qle {

class Game;
class sSprite;

struct ShaderEffect {
    std::wstring name; // key into the shader pool
    float duration = 0;
};

class NEntity : public std::enable_shared_from_this<NEntity> {
public:
    explicit NEntity(Game& owner); // type 0, no name, no layer recorded (the backlog)
    NEntity(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer);
    virtual ~NEntity() = default;

    virtual void Update();
    // True while the entity's picture can change with time alone, without a script line or an input event
    // (a running tween or shader effect, flowing text, a frame animation). Kinds that do not say count as
    // changing, so the frame keeps drawing them.
    virtual bool changesByItself() { return true; }
    // True when nothing about the entity can change before the next script line or input event, except what
    // timedChangeAt() announces (a sound that ends and lets the script go on is not quiet). Only kinds that
    // know say so.
    virtual bool quietUntilInput() { return false; }
    // When the entity is quiet until input but for one change that time alone brings at a known moment (a
    // still wait icon's next blink): that moment on the engine clock; otherwise kNoTimedChange.
    static constexpr int64_t kNoTimedChange = INT64_MAX;
    virtual int64_t timedChangeAt() { return kNoTimedChange; }
    // When the entity changes by itself but only within an area of the scene texture (a still wait icon's
    // blink): true, with that area in the texture's pixels. False when the change may reach anywhere.
    virtual bool changedArea(sf::IntRect& /*area*/) { return false; }
    // Draws the entity into target (the scene texture, the window, or a test's own texture).
    virtual void Draw(sf::RenderTarget& target, int mainLine) = 0;
    virtual int32_t getCreatedLine() { return -1; }
    virtual sSprite* getCurActiveEntity() { return nullptr; }
    virtual sSprite* pushNewState(int /*line*/) { return nullptr; }
    virtual std::wstring getSrcScriptName() { return {}; }

    NType getNType() const { return nType; }
    void setNType(NType type) { nType = type; }
    std::wstring getName() const { return name; }
    int32_t getLayer() const { return layer.currentAtLine(); }
    void setLayer(int32_t n) { layer.set(n, false); }
    bool isInCamera() const { return incamera; }
    void setInCamera(bool b) { incamera = b; }
    bool isHidden() const { return hidden.currentAtLine(); }
    void setHidden(bool b) { hidden.set(b, false); }

    void addTween(const Tween& tween);
    void execTweens(int32_t line);
    sf::Color getColour();
    void setColour(const sf::Color& c);

    void setShaderEffect(const ShaderEffect& effect);
    float shaderElapsed() const;
    // The drawing passed the effect this fraction of its time (1 once it has shown its end).
    void noteShaderDrawn(float fraction) { shaderDrawnFraction = fraction; }
    // The effect to draw with now, or null when none is recorded.
    const ShaderEffect* currentShaderEffect() const;

    // The game whose scene holds the entity.
    Game& game;

    LineMap<Tween> tweens;
    LineMap<int32_t> layer{-1};
    uint8_t creatorParserType = 0;

protected:
    // A tween or a timed shader effect still running.
    bool timeDriven() const;
    sf::Color audioColour();
    void setAudioColour(const sf::Color& c);

    NType nType = NTYPE_NONE;
    std::wstring name;
    bool incamera = true;
    LineMap<bool> hidden{false};
    std::map<int32_t, ShaderEffect> shaderEffects;
    float shaderDuration = 0;
    float shaderDrawnFraction = 1.f;
    int64_t shaderStart = 0; // engine-clock milliseconds
};

using EntityPtr = std::shared_ptr<NEntity>;

// Engine mode and line helpers shared by the entity code.
bool inGameMode(Game& game);
int32_t mainLine(Game& game); // main parser's line, -1 without a parser

// Entity utilities.
sf::Transformable* getTransformable(NEntity* e);
inline sf::Transformable* getTransformable(const EntityPtr& e) {
    return getTransformable(e.get());
}
sf::Transformable* pushNewTransformable(const EntityPtr& e);
void centerEntityOrigin(NEntity* e);
inline void centerEntityOrigin(const EntityPtr& e) {
    centerEntityOrigin(e.get());
}
void setOriginKeepPlace(sf::Transformable& t, sf::Vector2f origin);
void applyTweenValues(const EntityPtr& e, uint8_t tweenType, const std::vector<float>& values);

} // namespace qle
