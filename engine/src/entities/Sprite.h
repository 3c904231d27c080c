#pragma once
// Images on screen: sSprite is the look of an image at one script line (texture, geometry, colour, frame
// animation, flips); NSprite keeps one sSprite per line so the editor can rewind it.
#include <cstdint>
#include <string>
#include <vector>

#include <SFML/Graphics/Sprite.hpp>

#include "entities/Entity.h"
#include "entities/TextureLoad.h"

namespace qle {

class Game;

struct AnimFrame {
    TexturePtr texture;
    int32_t displayMs = 0;
};

class sSprite : public sf::Sprite {
public:
    sSprite() = default;
    ~sSprite() override = default;
    sSprite(const sSprite&) = default;
    sSprite& operator=(const sSprite&) = default;

    using sf::Sprite::setTexture;
    // An image file in Images/ or the name of an animation resource.
    bool loadTexture(Game& game, const std::wstring& resourceName);
    bool setTexture(const TexturePtr& texture);
    void restartAnimation();
    bool hasAnimation() const { return m_anim_vec.size() > 1; }
    std::wstring getImageFileName() const;
    void toggleInvertedVer() { invertedVer = !invertedVer; }
    void toggleInvertedHor() { invertedHor = !invertedHor; }
    // Advances the frame animation; run by Draw once per drawn frame.
    virtual void animationStep(Game& game);

    std::wstring animationName;
    std::vector<std::wstring> animationTokens;
    int64_t frameStart = 0; // engine millisecond clock
    std::vector<AnimFrame> m_anim_vec;
    int32_t repeatLimit = -1;
    int32_t repeatCount = -1;
    int32_t animMode = 0; // 0 once, 1 loop, 2 back and forth
    int32_t frameDuration = -1;
    int32_t frameIndex = -1;
    bool forward = true;
    bool invertedVer = false;
    bool invertedHor = false;
    TexturePtr m_pTexture;

private:
    bool loadAnimation(Game& game, const std::wstring& resourceName, const std::vector<std::wstring>& tokens);
    void showFrame(size_t index);
    bool stepBackToStart(size_t frameCount);
    bool stepPastEnd(size_t frameCount);
};

// Looks an animation resource up in the definitions made by the animation command; the latest line that
// defines the name wins.
bool findAnimationResource(Game& game, const std::wstring& name, std::vector<std::wstring>& tokens);

class NSprite : public NEntity {
public:
    NSprite(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer);

    void Update() override;
    bool changesByItself() override;
    bool quietUntilInput() override { return !changesByItself(); }
    void Draw(sf::RenderTarget& target, int mainLine) override;
    int32_t getCreatedLine() override;
    sSprite* getCurActiveEntity() override { return getCurrentSprite(); }
    sSprite* pushNewState(int line) override;

    sSprite* getCurrentSprite();

    LineMap<sSprite> m_SpriteStates;

private:
    void fitBackgroundToView();
};

} // namespace qle
