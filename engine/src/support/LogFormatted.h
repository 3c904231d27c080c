#pragma once
#include "support/LogSeverity.h"

namespace qle {
// Logs a message formatted now. Before a novel state exists the log keeps format texts as they are, so code
// that runs during start-up (window creation, versions) formats its own arguments with this.
void LogFormatted(Severity severity, const wchar_t* format, ...);
} // namespace qle
