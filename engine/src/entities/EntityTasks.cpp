#include "entities/EntityTasks.h"

#include "commands/CmdHandlers.h"
#include "services/Services.h"

namespace qle {

void postLayerChange(const std::wstring& entityName, int32_t newLayer, int32_t previousLayer) {
    Services::PostTask([entityName, newLayer, previousLayer] {
        CmdHandlers::ExecuteLayer({L"layer", entityName, std::to_wstring(newLayer)}, previousLayer);
    });
}

} // namespace qle
