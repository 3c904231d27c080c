#pragma once
// Opening a document or a web page with the desktop's associated application (xdg-open).
#include <string>

namespace qle::platform {

// The opener's argument for a script target: "www." targets become "http://www."; anything else is a file
// of the game, prefix + target, passed as "./-..." when it would start with "-" (never an option). False
// for an empty target, an absolute path, a ".." component or another URL scheme (the caller logs it).
bool desktopOpenArgument(const std::wstring& target, const std::wstring& prefix, std::string& argument);

// Starts the first xdg-open on PATH with exactly the argument vector {"xdg-open", argument} (no shell) and
// reaps it in the background. False when it could not be started.
bool openWithDesktop(const std::string& argument);

} // namespace qle::platform
