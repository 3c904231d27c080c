#include "entities/EntityRegistry.h"

#include <algorithm>

#include "entities/Button.h"
#include "entities/Camera.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle {

namespace {

int32_t currentLine() {
    std::wstring script;
    int32_t line = -1;
    return Services::ParserLines().position(script, line) ? line : -1;
}

std::wstring backlogTextboxName() {
    NovelState* state = Services::SysVars();
    return state ? state->backlogTextareaName.currentAtLine() : std::wstring();
}

bool isBacklogTextbox(const EntityPtr& e, const std::wstring& backlogName) {
    if (backlogName.empty() || e->getName() != backlogName) return false;
    NHelper::OutputDebugStringN(Severity::info, L"not allowing backlog textbox to be tweened \n");
    return true;
}

// The type filter of getEntitiesWithNType for one entity.
bool takeEntity(const EntityPtr& e, NType type, bool thisScriptOnly, const std::wstring& backlogName) {
    if (type == NTYPE_ALL) return !isBacklogTextbox(e, backlogName);
    const NType own = e->getNType();
    const bool trackbarAsSysButton = type == NTYPE_SYSBUTTON && own == NTYPE_TRACKBAR;
    if (own != type && !trackbarAsSysButton) return false;
    if (thisScriptOnly && (type == NTYPE_SYSBUTTON || type == NTYPE_BUTTON) && !trackbarAsSysButton) {
        std::wstring script;
        int32_t line = 0;
        if (!Services::ParserLines().position(script, line) || e->getSrcScriptName() != script) return false;
        // The backlog's voice-replay buttons belong to no script's screen.
        const auto* button = dynamic_cast<const NButton*>(e.get());
        if (button && button->triggerType == TRIGGER_BACKLOGVOICEREPLAY) return false;
    }
    if (type == NTYPE_TEXTBOX && isBacklogTextbox(e, backlogName)) return false;
    return true;
}

} // namespace

EntityPtr getEntityWithName(const std::wstring& entityName, bool log) {
    if (!Services::SysVars()) return nullptr;
    auto& refs = Services::Entities().m_nameReferences;
    auto it = refs.find(entityName);
    if (it == refs.end()) return nullptr;
    if (log)
        NHelper::OutputDebugStringN(
            Severity::info,
            L"[Execute] same name reference found. name:%s, current-line:%d, original(mainscript)-line:%d \n",
            entityName.c_str(), currentLine(), it->second->getCreatedLine());
    return it->second;
}

EntityPtr getEntityWithNType(NType type) {
    if (!Services::SysVars()) return nullptr;
    for (auto& [layerNo, list] : Services::Entities().entityLayers) {
        for (auto& e : list) {
            if (e->getNType() != type) continue;
            NHelper::OutputDebugStringN(Severity::info,
                                        L"[Execute] same NType reference found. name:%s, current-line:%d, "
                                        L"original(mainscript)-line:%d \n",
                                        e->getName().c_str(), currentLine(), e->getCreatedLine());
            return e;
        }
    }
    return nullptr;
}

std::vector<EntityPtr> getEntitiesWithNType(NType type, bool thisScriptOnly) {
    std::vector<EntityPtr> result;
    if (thisScriptOnly)
        NHelper::OutputDebugStringN(Severity::info,
                                    L"(getEntitiesWithNType) FROM THIS SCRIPT ONLY. nType:%i \n",
                                    static_cast<int>(type));
    if (!Services::SysVars()) return result;
    Entities& reg = Services::Entities();
    if (type == NTYPE_CAMERA) {
        if (reg.pCamera) result.push_back(std::static_pointer_cast<NEntity>(reg.pCamera));
        return result;
    }
    const std::wstring backlogName = backlogTextboxName();
    for (auto& [layerNo, list] : reg.entityLayers)
        for (auto& e : list)
            if (takeEntity(e, type, thisScriptOnly, backlogName)) result.push_back(e);
    return result;
}

bool InsNovelEntity(const EntityPtr& entity, int32_t entityLayer, const std::wstring& entityName) {
    Entities& reg = Services::Entities();
    if (!entityName.empty()) {
        auto [it, inserted] = reg.m_nameReferences.emplace(entityName, entity);
        if (!inserted) {
            NHelper::OutputDebugStringN(Severity::error,
                                        L"\nERROR. (InsNovelEntity) name:%s already exists at line:%i \n",
                                        entityName.c_str(), it->second->getCreatedLine());
            return false;
        }
    }
    reg.entityLayers[entityLayer].push_back(entity);
    entity->setLayer(entityLayer);
    if (!inGameMode()) reg.entityLines[mainLine()].push_back(entity);
    return true;
}

void moveEntityBetweenLayers(const EntityPtr& entity, int32_t oldLayer, int32_t newLayer) {
    auto& layers = Services::Entities().entityLayers;
    auto from = layers.find(oldLayer);
    if (from == layers.end()) return;
    const std::wstring entityName = entity->getName();
    auto& list = from->second;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const EntityPtr& e) { return e->getName() == entityName; });
    if (it == list.end()) return;
    EntityPtr moved = *it; // the entity found there under that name
    list.erase(it);
    layers[newLayer].push_back(moved);
}

bool movieEntityPresent() {
    const NovelState* vars = Services::SysVars();
    if (!vars) return false;
    for (const auto& [layer, entities] : vars->entities.entityLayers)
        for (const EntityPtr& entity : entities)
            if (entity && entity->getNType() == NTYPE_MOVIE) return true;
    return false;
}

} // namespace qle
