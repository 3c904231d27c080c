#pragma once
// Work an entity hands to the engine loop instead of doing it in the middle of the entity walk.
#include <cstdint>
#include <string>

namespace qle {

class Game;

// Queues a layer change for the entity so that the registry's layer lists follow a layer change that
// the editor undid by moving back.
void postLayerChange(Game& game, const std::wstring& entityName, int32_t newLayer, int32_t previousLayer);

} // namespace qle
