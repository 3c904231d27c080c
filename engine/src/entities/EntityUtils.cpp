// Type-dispatching helpers that reach an entity's movable state.
#include <cmath>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "entities/Camera.h"
#include "entities/Textbox.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Camera entities are resolved through the registry's camera, which is null without a novel state.
NCamera* registryCamera(Game& game) {
    if (!game.SysVars()) return nullptr;
    return game.Entities().pCamera.get();
}

// The size of the scene in view coordinates: the render window's size mapped through its view.
bool viewSceneSize(Game& game, sf::Vector2f& size) {
    if (game.pRenderWindow) {
        const sf::Vector2u px = game.pRenderWindow->getSize();
        // The window's far-corner pixel is mapped through its view to give the size in view
        // coordinates.
        size = game.pRenderWindow->mapPixelToCoords(
            sf::Vector2i(static_cast<int>(px.x), static_cast<int>(px.y)));
        return true;
    }
    if (game.pRenderTexture) {
        size = game.pRenderTexture->getView().getSize();
        return true;
    }
    return false;
}

} // namespace

// Returns the transform that tweens act on. For a camera it is the registry camera's active state,
// for either kind of text box the current text state, and otherwise the entity's active sprite.
sf::Transformable* getTransformable(NEntity* e) {
    if (!e) return nullptr;
    Game& game = e->game;
    switch (e->getNType()) {
    case NTYPE_CAMERA: {
        NCamera* camera = registryCamera(game);
        return camera ? camera->getCurActiveEntity() : nullptr;
    }
    case NTYPE_TEXTBOX:
    case NTYPE_BACKLOG_TEXTBOX:
        return &static_cast<NTextbox*>(e)->getCurrentTextState();
    default:
        return e->getCurActiveEntity();
    }
}

// Records a new state at the main line and returns its transform. Returns null for a missing
// entity, a missing camera or a backlog text box.
sf::Transformable* pushNewTransformable(const EntityPtr& e) {
    if (!e) return nullptr;
    Game& game = e->game;
    switch (e->getNType()) {
    case NTYPE_CAMERA: {
        NCamera* camera = registryCamera(game);
        return camera ? camera->pushNewCameraState(mainLine(game)) : nullptr;
    }
    case NTYPE_TEXTBOX: {
        sTextbox* state = static_cast<NTextbox*>(e.get())->pushNewTextState(mainLine(game));
        // A new state (the editor's, a line's own) shares its skin with the older one: give it a skin of its
        // own. In play the state is the same one and the copy is merely not needed.
        if (state && state->skin) state->skin = std::make_shared<sSprite>(*state->skin);
        return state;
    }
    case NTYPE_BACKLOG_TEXTBOX:
        return nullptr; // the backlog's text box never gets a state of its own
    default:
        return e->pushNewState(mainLine(game));
    }
}

// Changing only the origin would shift the drawn image, so the position first moves by the origin
// change times the scale. For example, going from origin (0,0) to (50,20) at scale 2 moves the
// transform by (100,40).
void setOriginKeepPlace(sf::Transformable& t, sf::Vector2f origin) {
    const sf::Vector2f old = t.getOrigin();
    const sf::Vector2f scale = t.getScale();
    t.move((origin.x - old.x) * scale.x, (origin.y - old.y) * scale.y);
    t.setOrigin(origin);
}

// Moves the origin to the middle of a size taken by entity type. A camera uses the view's scene
// size, and a text box uses its skin's texture rect or, without a skin, its text bounds. Other
// entities use their sprite's texture rect. The method returns early when it has no transform or
// no size.
void centerEntityOrigin(NEntity* e) {
    if (!e) return;
    Game& game = e->game;
    sf::Transformable* drawable = nullptr;
    sf::Transformable* second = nullptr; // a text box's skin turns with its text
    sf::Vector2f size;
    if (e->getNType() == NTYPE_CAMERA) {
        drawable = e->getCurActiveEntity();
        if (!drawable || !viewSceneSize(game, size)) return;
    } else if (e->getNType() == NTYPE_TEXTBOX || e->getNType() == NTYPE_BACKLOG_TEXTBOX) {
        sTextbox& text = static_cast<NTextbox*>(e)->getCurrentTextState();
        drawable = &text;
        if (sSprite* skin = text.getSkin()) {
            second = skin;
            const sf::IntRect rect = skin->getTextureRect();
            size = sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height));
        } else {
            const sf::FloatRect bounds = text.getGlobalBounds();
            size = sf::Vector2f(bounds.width, bounds.height);
        }
    } else {
        sSprite* state = e->getCurActiveEntity();
        if (!state) return;
        drawable = state;
        const sf::IntRect rect = state->getTextureRect();
        size = sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height));
    }
    // The window size mapped through the view comes back as, say, 239.99998 for 240: round that case.
    const bool mapped = e->getNType() == NTYPE_CAMERA;
    const int w = mapped ? static_cast<int>(std::lround(size.x)) : static_cast<int>(size.x);
    const int h = mapped ? static_cast<int>(std::lround(size.y)) : static_cast<int>(size.y);
    // Integer halving drops the odd pixel: a width of 241 gives an origin of 120, not 120.5.
    const sf::Vector2f origin(static_cast<float>(w / 2), static_cast<float>(h / 2));
    setOriginKeepPlace(*drawable, origin);
    // The skin gets the same origin as its text.
    if (second) setOriginKeepPlace(*second, origin);
}

// Returns without changing anything for a null entity or when there are too few values.
void applyTweenValues(const EntityPtr& e, uint8_t tweenType, const std::vector<float>& values) {
    if (!e) return;
    // The minimum number of values for each tween type, indexed by tween type. Types from 4 up
    // skip this check and reach the default branch below.
    static const size_t needed[] = {4, 2, 1, 2};
    if (tweenType < 4 && values.size() < needed[tweenType]) {
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"[applyTweenValues] WARNING. tween type:%i needs %i values, got %i. name:%s \n",
            static_cast<int>(tweenType), static_cast<int>(needed[tweenType]), static_cast<int>(values.size()),
            e->getName().c_str());
        return;
    }
    // Each float is cut to an int before it becomes a byte, so 255.9 gives 255 and 300 wraps to
    // 44.
    auto byte = [](float v) { return static_cast<sf::Uint8>(static_cast<int>(v)); };
    // Colour is set on the entity itself, so no transform is looked up for it.
    sf::Transformable* t = tweenType == TWEEN_COLOUR ? nullptr : getTransformable(e);
    switch (tweenType) {
    case TWEEN_COLOUR:
        e->setColour(sf::Color(byte(values[0]), byte(values[1]), byte(values[2]), byte(values[3])));
        break;
    case TWEEN_MOVE:
        if (t) t->setPosition(values[0], values[1]);
        break;
    case TWEEN_ROTATE:
        if (t) t->setRotation(values[0]);
        break;
    case TWEEN_ZOOM:
        // Zoom values are percentages: 150 gives a scale of 1.5.
        if (t) t->setScale(values[0] / 100.f, values[1] / 100.f);
        break;
    default:
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR. SHOULD NOT HAVE BEEN REACHED! \n\n");
    }
}

} // namespace qle
