/*
 * Forwards the launcher's stop-signal setup and query to the engine.
 */
#include "Signals.h"

#include "quillane/Engine.h"

namespace qlplay {

void installStopHandlers() {
    installStopSignalHandlers();
}

bool stopRequested() {
    return getStopRequested() != 0;
}

} // namespace qlplay
