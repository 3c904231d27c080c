#pragma once
// The password of encrypted .qlpak packages. It is a build setting (QUILLANE_PACKAGE_PASSWORD in CMake) that
// the environment variable of the same name overrides at run time. Never log or display it.
#include <string>

namespace qle {

constexpr size_t kPackagePasswordLength = 20;

// The password in effect now: the environment value when it is a valid password, otherwise the built-in
// default. An invalid environment value is ignored with a warning (once) that does not show the value.
std::string packagePassword();

// A package password is exactly 20 ASCII letters and digits (hosts copy it into 21-character buffers).
bool isValidPackagePassword(const std::string& password);

} // namespace qle
