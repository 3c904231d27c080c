/*
 * Looks up, collects and registers entities in the current novel state's scene registry. Every
 * lookup first checks game.SysVars() and comes back empty when there is no novel state. The
 * lookups walk the scene's layer lists in iteration order. getEntitiesWithNType passes each entity
 * through takeEntity, which keeps the backlog's text box out of both all-type and text-box
 * queries. For button queries limited to this script, takeEntity keeps only buttons whose source
 * script is the one the parser is in now. InsNovelEntity registers through Scene::insert and sets
 * the entity's layer only when the insert succeeds.
 */
#include "entities/EntityRegistry.h"

#include "entities/Button.h"
#include "entities/Camera.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// The parser's current line, or -1 when the parser reports no position; it is used only in log
// lines.
int32_t currentLine(Game& game) {
    std::wstring script;
    int32_t line = -1;
    return game.ParserLines().position(script, line) ? line : -1;
}

// The backlog text area's name at the current line, or empty without a novel state; an empty name
// makes isBacklogTextbox match nothing.
std::wstring backlogTextboxName(Game& game) {
    NovelState* state = game.SysVars();
    return state ? state->backlogTextareaName.currentAtLine() : std::wstring();
}

// A match is logged because the caller then drops the entity from what it selects.
bool isBacklogTextbox(const EntityPtr& e, const std::wstring& backlogName) {
    if (backlogName.empty() || e->getName() != backlogName) return false;
    NHelper::OutputDebugStringN(Severity::info, L"not allowing backlog textbox to be tweened \n");
    return true;
}

// The type filter of getEntitiesWithNType for one entity.
bool takeEntity(Game& game, const EntityPtr& e, NType type, bool thisScriptOnly,
                const std::wstring& backlogName) {
    // NTYPE_ALL takes every entity except the backlog text box and skips the script check.
    if (type == NTYPE_ALL) return !isBacklogTextbox(e, backlogName);
    const NType own = e->getNType();
    // A trackbar counts as a system button, so own TRACKBAR with type SYSBUTTON passes the type
    // check and is also exempt from the script check below.
    const bool trackbarAsSysButton = type == NTYPE_SYSBUTTON && own == NTYPE_TRACKBAR;
    if (own != type && !trackbarAsSysButton) return false;
    // The script filter applies only to the two button types.
    if (thisScriptOnly && (type == NTYPE_SYSBUTTON || type == NTYPE_BUTTON) && !trackbarAsSysButton) {
        std::wstring script;
        int32_t line = 0;
        // The entity is dropped when the parser has no position or when the entity came from
        // another script.
        if (!game.ParserLines().position(script, line) || e->getSrcScriptName() != script) return false;
        // The backlog's voice-replay buttons belong to no script's screen.
        const auto* button = dynamic_cast<const NButton*>(e.get());
        // An entity whose cast to NButton fails is not dropped by this check.
        if (button && button->triggerType == TRIGGER_BACKLOGVOICEREPLAY) return false;
    }
    // A text-box query also leaves out the backlog's text box.
    if (type == NTYPE_TEXTBOX && isBacklogTextbox(e, backlogName)) return false;
    return true;
}

} // namespace

// Returns null without a novel state or when no entity is registered under the name.
EntityPtr getEntityWithName(Game& game, const std::wstring& entityName, bool log) {
    if (!game.SysVars()) return nullptr;
    const EntityPtr& found = game.Entities().find(entityName);
    if (!found) return nullptr;
    if (log)
        NHelper::OutputDebugStringN(
            Severity::info,
            L"[Execute] same name reference found. name:%s, current-line:%d, original(mainscript)-line:%d \n",
            entityName.c_str(), currentLine(game), found->getCreatedLine());
    return found;
}

// Returns the first match in layer iteration order and always logs the hit. Unlike
// getEntitiesWithNType, no trackbar, script or backlog rule applies here.
EntityPtr getEntityWithNType(Game& game, NType type) {
    if (!game.SysVars()) return nullptr;
    for (auto& [layerNo, list] : game.Entities().layers()) {
        for (auto& e : list) {
            if (e->getNType() != type) continue;
            NHelper::OutputDebugStringN(Severity::info,
                                        L"[Execute] same NType reference found. name:%s, current-line:%d, "
                                        L"original(mainscript)-line:%d \n",
                                        e->getName().c_str(), currentLine(game), e->getCreatedLine());
            return e;
        }
    }
    return nullptr;
}

std::vector<EntityPtr> getEntitiesWithNType(Game& game, NType type, bool thisScriptOnly) {
    std::vector<EntityPtr> result;
    if (thisScriptOnly)
        NHelper::OutputDebugStringN(Severity::info,
                                    L"(getEntitiesWithNType) FROM THIS SCRIPT ONLY. nType:%i \n",
                                    static_cast<int>(type));
    // The script-only log line is written before the novel-state check, so it appears even when
    // nothing is returned.
    if (!game.SysVars()) return result;
    Scene& reg = game.Entities();
    // The camera query reads the registry's single pCamera slot instead of walking the layers, so
    // it returns zero or one entry.
    if (type == NTYPE_CAMERA) {
        if (reg.pCamera) result.push_back(std::static_pointer_cast<NEntity>(reg.pCamera));
        return result;
    }
    // The backlog name is read once before the walk instead of once per entity.
    const std::wstring backlogName = backlogTextboxName(game);
    for (auto& [layerNo, list] : reg.layers())
        for (auto& e : list)
            if (takeEntity(game, e, type, thisScriptOnly, backlogName)) result.push_back(e);
    return result;
}

bool InsNovelEntity(Game& game, const EntityPtr& entity, int32_t entityLayer, const std::wstring& entityName,
                    bool input) {
    Scene& scene = game.Entities();
    // In game mode the entity is registered with no line; otherwise it is registered with the
    // current main line.
    if (!scene.insert(entity, entityLayer, entityName, inGameMode(game) ? Scene::kNoLine : mainLine(game),
                      input)) {
        // The log reads the creation line from the entity that already holds the name.
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. (InsNovelEntity) name:%s already exists at line:%i \n",
                                    entityName.c_str(), scene.find(entityName)->getCreatedLine());
        return false;
    }
    // The layer is stored only after a successful insert, so a refused entity keeps whatever layer
    // it had.
    entity->setLayer(entityLayer);
    return true;
}

void moveEntityBetweenLayers(Game& game, const EntityPtr& entity, int32_t oldLayer, int32_t newLayer) {
    game.Entities().moveToLayer(entity, oldLayer, newLayer);
}

// Reads vars->entities directly and skips null entries in the layer lists.
bool movieEntityPresent(Game& game) {
    const NovelState* vars = game.SysVars();
    if (!vars) return false;
    for (const auto& [layer, entities] : vars->entities.layers())
        for (const EntityPtr& entity : entities)
            if (entity && entity->getNType() == NTYPE_MOVIE) return true;
    return false;
}

} // namespace qle
