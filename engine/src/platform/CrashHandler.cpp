// Interim: records the request; the signal handlers replace it.
#include "platform/CrashHandler.h"

namespace qle::platform {
bool installCrashHandler(const std::string&) {
    static bool installed = false;
    if (installed) return false;
    installed = true;
    return true;
}
} // namespace qle::platform
