#include "support/LibraryLog.h"

#include <SFML/System/Err.hpp>

namespace qle {

// For now through the graphics library's error stream, which the log worker captures.
void logLibraryText(const char* library, std::string_view text) {
    sf::err() << '[' << library << "] " << text;
}

} // namespace qle
