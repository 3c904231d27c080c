#pragma once
// Every file the engine writes goes through here: written to a temporary file beside the target, flushed,
// and renamed into place, so a crash or a full disk never leaves a half-written file behind.
#include <string>

namespace qle {

// Creates missing parent folders. Returns false (and leaves any existing file untouched) on failure.
bool writeFileAtomically(const std::string& path, const std::string& content);

} // namespace qle
