#pragma once
#include <string>

#include "services/NovelState.h"

namespace qle::play {

// The save slot's XML document of the running game (UTF-8, tab indentation).
std::string buildSlotDocument(const NovelState& vars);

} // namespace qle::play
