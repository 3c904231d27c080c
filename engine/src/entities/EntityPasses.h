#pragma once
// The per-frame passes over the entity registry that the engine loop runs.
#include <cstdint>

namespace sf {
class RenderTarget;
}

namespace qle {

class Game;

// Update of every registered entity, layers ascending and each layer in order. True when one of them (or
// the custom mouse cursor) changes by itself, before or after its update: the picture must be drawn again.
// A change an entity confines to an area (a still icon's blink) is marked as that area instead.
bool updateLayeredEntities(Game& game);
// True when every registered entity (and the camera and custom cursor) is quiet until input: nothing in
// the scene can change by time before the next script line or input event, except at timedChangeAt, the
// earliest change some entity announced (NEntity::kNoTimedChange when none did).
bool sceneQuietUntilInput(Game& game, int64_t& timedChangeAt);
// The camera, which is not in the layer lists; true while it moves by itself.
bool updateCameraEntity(Game& game);
// Draws the scene into target: visible entities in layer order, the editor's CG, then the custom mouse
// cursor (placed at the mouse position in the window).
void drawLayeredEntities(Game& game, sf::RenderTarget& target);
// Game mode, after drawing: drops the entities that have become hidden (a fade-out ended).
void buryHiddenEntities(Game& game);

} // namespace qle
