#pragma once
// Finding and registering entities in the current novel state's registry. Every command that names an
// entity goes through these, so the rule "re-use what the name already refers to" lives in one place.
#include <string>
#include <vector>

#include "entities/Entity.h"

namespace qle {

class Game;

// The entity registered under name, or null. With log, a hit is reported with the line it was created on.
EntityPtr getEntityWithName(Game& game, const std::wstring& entityName, bool log);
// The first entity of the type in layer order, or null.
EntityPtr getEntityWithNType(Game& game, NType type);
// Every entity of the type in layer order (NTYPE_ALL: all of them); the backlog's text box is never taken.
std::vector<EntityPtr> getEntitiesWithNType(Game& game, NType type, bool thisScriptOnly);
// Registers a new entity under its name and layer (and, in edit mode, under the main line; with input, among
// the input entities). False, with a log line, when the name is taken; the entity is then registered nowhere.
bool InsNovelEntity(Game& game, const EntityPtr& entity, int32_t entityLayer, const std::wstring& entityName,
                    bool input = false);

// Moves the entity to the end of newLayer's list, taking it out of oldLayer's list (nothing when it is not
// there).
void moveEntityBetweenLayers(Game& game, const EntityPtr& entity, int32_t oldLayer, int32_t newLayer);

// True when a movie entity exists that can end a movie wait.
bool movieEntityPresent(Game& game);

} // namespace qle
