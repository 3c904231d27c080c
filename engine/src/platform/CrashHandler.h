#pragma once
// Signal handlers (SEGV, ABRT, FPE, BUS, ILL) on an alternate stack that write a local crash report with a
// backtrace and the path of debug.txt, then re-raise. Nothing is uploaded.
#include <string>

namespace qle::platform {

// Installs once; later calls return false and change nothing. debugLogPath is recorded in the report.
bool installCrashHandler(const std::string& debugLogPath);

} // namespace qle::platform
