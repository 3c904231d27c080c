#include "entities/EntityTasks.h"

#include "entities/EntityOps.h"
#include "services/Services.h"

namespace qle {

void postLayerChange(const std::wstring& entityName, int32_t newLayer, int32_t previousLayer) {
    Services::PostTask(
        [entityName, newLayer, previousLayer] { setEntityLayer(entityName, newLayer, previousLayer); });
}

} // namespace qle
