#include "script/Dispatch.h"

namespace qle {

namespace {
LineDispatcher g_dispatcher; // empty until the command layer installs its table
} // namespace

void installLineDispatcher(const LineDispatcher& dispatcher) {
    g_dispatcher = dispatcher;
}

const LineDispatcher& lineDispatcher() {
    return g_dispatcher;
}

} // namespace qle
