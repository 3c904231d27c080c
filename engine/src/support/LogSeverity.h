#pragma once
// How much a log message matters. The caller says it; the text is never searched for it. During play an
// error is shown to the player in a box and on the terminal, and a warning is offered to whoever watches
// for them (a strict autoplay run); info is only written.
#include <cstdint>

namespace qle {

enum class Severity : uint8_t { info, warning, error };

} // namespace qle
