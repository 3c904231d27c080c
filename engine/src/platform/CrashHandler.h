#pragma once
// Signal handlers (SEGV, ABRT, FPE, BUS, ILL) on an alternate stack that write a local crash report with a
// backtrace and the path of debug.txt, then re-raise the signal so the process still dies of it (and
// leaves a core file where the system keeps them). Nothing is uploaded.
#include <string>

namespace qle::platform {

// Installs once; later calls return false and change nothing. debugLogPath is recorded in the report; the
// report is written next to it as "crash.txt" (overwritten by the next crash).
bool installCrashHandler(const std::string& debugLogPath);

// Where the report goes; empty before installCrashHandler.
std::string crashReportPath();

} // namespace qle::platform
