#include "entities/EntityRegistry.h"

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
    const EntityPtr& found = Services::Entities().find(entityName);
    if (!found) return nullptr;
    if (log)
        NHelper::OutputDebugStringN(
            Severity::info,
            L"[Execute] same name reference found. name:%s, current-line:%d, original(mainscript)-line:%d \n",
            entityName.c_str(), currentLine(), found->getCreatedLine());
    return found;
}

EntityPtr getEntityWithNType(NType type) {
    if (!Services::SysVars()) return nullptr;
    for (auto& [layerNo, list] : Services::Entities().layers()) {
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
    Scene& reg = Services::Entities();
    if (type == NTYPE_CAMERA) {
        if (reg.pCamera) result.push_back(std::static_pointer_cast<NEntity>(reg.pCamera));
        return result;
    }
    const std::wstring backlogName = backlogTextboxName();
    for (auto& [layerNo, list] : reg.layers())
        for (auto& e : list)
            if (takeEntity(e, type, thisScriptOnly, backlogName)) result.push_back(e);
    return result;
}

bool InsNovelEntity(const EntityPtr& entity, int32_t entityLayer, const std::wstring& entityName,
                    bool input) {
    Scene& scene = Services::Entities();
    if (!scene.insert(entity, entityLayer, entityName, inGameMode() ? Scene::kNoLine : mainLine(), input)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. (InsNovelEntity) name:%s already exists at line:%i \n",
                                    entityName.c_str(), scene.find(entityName)->getCreatedLine());
        return false;
    }
    entity->setLayer(entityLayer);
    return true;
}

void moveEntityBetweenLayers(const EntityPtr& entity, int32_t oldLayer, int32_t newLayer) {
    Services::Entities().moveToLayer(entity, oldLayer, newLayer);
}

bool movieEntityPresent() {
    const NovelState* vars = Services::SysVars();
    if (!vars) return false;
    for (const auto& [layer, entities] : vars->entities.layers())
        for (const EntityPtr& entity : entities)
            if (entity && entity->getNType() == NTYPE_MOVIE) return true;
    return false;
}

} // namespace qle
