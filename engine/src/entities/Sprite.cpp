/*
 * NSprite keeps its image states in a LineMap keyed by script line, which the editor rewinds.
 * pushNewState returns the state to change at a line, and getCurrentSprite returns the newest one
 * with a texture. Draw advances that state's frame animation and then draws it. Outside game mode,
 * Update trims the history and stretches a background to the view.
 */
#include "entities/Sprite.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "entities/EntityDraw.h"
#include "platform/Clock.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

NSprite::NSprite(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer)
    : NEntity(owner, type, entityName, entityLayer) {
    // Without a main parser edit mode records nothing; the sprite still needs its first state.
    if (!m_SpriteStates.set(sSprite(), false)) m_SpriteStates.setAt(0, sSprite());
}

void NSprite::Update() {
    if (!inGameMode(game)) {
        m_SpriteStates.trim();
        if (nType == NTYPE_BG) fitBackgroundToView();
    }
    NEntity::Update();
}

bool NSprite::changesByItself() {
    if (timeDriven()) return true;
    const sSprite* s = m_SpriteStates.latest();
    return s && s->hasAnimation(); // its frames advance as it is drawn
}

void NSprite::Draw(sf::RenderTarget& target, int) {
    // A null here means the latest state has no texture (already logged), so the sprite draws
    // nothing.
    sSprite* s = getCurActiveEntity();
    if (!s) return;
    s->animationStep(game);
    DrawEntity(target, *s, *this);
}

int32_t NSprite::getCreatedLine() {
    // Only the editor trimming away the creation line empties the history; the registry removes such
    // sprites, and -1 tells it so.
    return m_SpriteStates.firstLine();
}

sSprite* NSprite::getCurrentSprite() {
    m_SpriteStates.trim();
    sSprite* s = m_SpriteStates.latest();
    if (s && s->m_pTexture) return s;
    NHelper::OutputDebugStringN(Severity::error,
                                L"\n ERROR. (NSprite::getCurrentSprite) sprite:%s has no texture loaded. \n",
                                name.c_str());
    return nullptr;
}

sSprite* NSprite::pushNewState(int line) {
    // In the editor, states from the line onward are erased so the edit rewrites history. In a
    // called script they are erased from the next line, which keeps the state at the line itself.
    if (!inGameMode(game)) {
        const int32_t from = game.ParserLines().currentType() == CALLED_SCRIPT ? line + 1 : line;
        m_SpriteStates.eraseFrom(from);
    }
    m_SpriteStates.trim();
    // An entry already made during play is reused. Otherwise a copy of the current state becomes a
    // new entry, so changes start from the sprite's present look.
    if (sSprite* newest = m_SpriteStates.newestPlayEntry()) return newest;
    const sSprite copy = m_SpriteStates.current();
    m_SpriteStates.set(copy, true);
    m_SpriteStates.trim();
    return m_SpriteStates.latest();
}

void NSprite::fitBackgroundToView() {
    sSprite* s = m_SpriteStates.latest();
    if (!s || !s->m_pTexture) return;
    const sf::View* view = nullptr;
    if (game.pRenderWindow)
        view = &game.pRenderWindow->getView();
    else if (game.pRenderTexture)
        view = &game.pRenderTexture->getView();
    const sf::IntRect rect = s->getTextureRect();
    if (!view || rect.width == 0 || rect.height == 0) return;
    // For example, a 1280×720 view over a 640×360 texture rect gives a scale of 2, 2. The origin
    // goes to 0,0 while keeping the sprite's place, then the sprite is centred again after
    // scaling.
    const float sx = view->getSize().x / static_cast<float>(rect.width);
    const float sy = view->getSize().y / static_cast<float>(rect.height);
    const sf::Vector2f scale = s->getScale();
    if (scale.x == sx || scale.y == sy) return; // already fits in at least one dimension
    setOriginKeepPlace(*s, sf::Vector2f(0, 0));
    s->setScale(sx, sy);
    centerEntityOrigin(this);
}

} // namespace qle
