/*
 * Defers an entity's layer change into a task posted to the game, so setEntityLayer runs later
 * from the engine loop.
 */
#include "entities/EntityTasks.h"

#include "entities/EntityOps.h"
#include "services/Game.h"

namespace qle {

void postLayerChange(Game& game, const std::wstring& entityName, int32_t newLayer, int32_t previousLayer) {
    // The task copies the name and layers but holds game by reference, and it finds the entity by
    // name when it runs.
    game.PostTask([&game, entityName, newLayer, previousLayer] {
        setEntityLayer(game, entityName, newLayer, previousLayer);
    });
}

} // namespace qle
