#include "resources/PackagePassword.h"

#include <cstdlib>

#ifndef QUILLANE_DEFAULT_PACKAGE_PASSWORD
#error "QUILLANE_DEFAULT_PACKAGE_PASSWORD must be defined by the build"
#endif

namespace qle {

std::string packagePassword() {
    const char* fromEnv = std::getenv("QUILLANE_PACKAGE_PASSWORD");
    if (fromEnv && *fromEnv) return fromEnv;
    return QUILLANE_DEFAULT_PACKAGE_PASSWORD;
}

} // namespace qle
