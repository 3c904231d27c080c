/*
 * Entity operations shared by the command handlers: moving a named entity to another layer, and
 * logging each unimplemented command once.
 */
#include "entities/EntityOps.h"

#include <set>

#include "entities/EntityRegistry.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

void setEntityLayer(Game& game, const std::wstring& name, int32_t layer, int32_t previousLayer) {
    EntityPtr e = getEntityWithName(game, name, true);
    if (!e) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. [ExecuteLayer] ENTITY DOES NOT EXIST:%s \n",
                                    name.c_str());
        return;
    }
    // A previousLayer of -1 reads the layer before setLayer changes it; the registry then moves
    // the entity out of that list.
    const int32_t oldLayer = previousLayer == -1 ? e->getLayer() : previousLayer;
    e->setLayer(layer);
    moveEntityBetweenLayers(game, e, oldLayer, layer);
}

void logNotImplemented(Game& game, const wchar_t* feature) {
    // Once per feature: a script full of dialogue must not bury everything else in the log.
    static std::set<std::wstring> reported;
    // A duplicate feature fails to insert and logs nothing; the set is shared across all games.
    if (!reported.insert(feature).second) return;
    std::wstring script;
    int32_t line = 0;
    if (!game.ParserLines().position(script, line)) line = 0;
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"WARNING. [CmdHandlers] command '%s' is not implemented yet. script-name:%s curline:%i \n", feature,
        script.c_str(), line);
}

} // namespace qle
