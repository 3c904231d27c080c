/*
 * Works out the package password: the QUILLANE_PACKAGE_PASSWORD environment value when it passes
 * isValidPackagePassword, otherwise the default compiled into the build.
 */
#include "resources/PackagePassword.h"

#include <atomic>
#include <cstdlib>

#include "support/NHelper.h"

#ifndef QUILLANE_DEFAULT_PACKAGE_PASSWORD
#error "QUILLANE_DEFAULT_PACKAGE_PASSWORD must be defined by the build"
#endif

namespace qle {

// sizeof a string literal counts its terminating null, so a 20-character default has size 21; only
// the length is checked here, not the characters.
static_assert(sizeof(QUILLANE_DEFAULT_PACKAGE_PASSWORD) == kPackagePasswordLength + 1,
              "QUILLANE_PACKAGE_PASSWORD must be 20 ASCII letters and digits");

bool isValidPackagePassword(const std::string& password) {
    if (password.size() != kPackagePasswordLength) return false;
    for (char c : password) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

std::string packagePassword() {
    const char* fromEnv = std::getenv("QUILLANE_PACKAGE_PASSWORD");
    // An empty variable counts as unset and falls back with no warning.
    if (fromEnv && *fromEnv) {
        if (isValidPackagePassword(fromEnv)) return fromEnv;
        static std::atomic<bool> warned{false};
        // exchange returns the old value, so only the first caller, on any thread, logs the
        // warning.
        if (!warned.exchange(true))
            NHelper::OutputDebugStringN(
                Severity::warning, L"[packagePassword] WARNING. QUILLANE_PACKAGE_PASSWORD is not 20 ASCII "
                                   L"letters and digits; using the built-in password \n");
    }
    return QUILLANE_DEFAULT_PACKAGE_PASSWORD;
}

} // namespace qle
