#pragma once
// The password of encrypted .qlpak packages. It is a build setting (QUILLANE_PACKAGE_PASSWORD in CMake) that
// the environment variable of the same name overrides at run time. Never log or display it.
#include <string>

namespace qle {

// The password in effect now: the environment value when set and not empty, otherwise the built-in default.
std::string packagePassword();

} // namespace qle
