#pragma once
#include <string>

#include "services/NovelState.h"

namespace qle {
class Game;
}

namespace qle::play {

// What goes into a slot's document beyond the scene. A save slot holds everything; a page kept for
// rolling back leaves out what the running game still has (the backlog's lines) or cannot change while it
// runs (where each line stands in its script's text, which costs a read of the script file).
struct SlotDocumentParts {
    bool backlogLines = true;
    bool lineAnchors = true;
    bool musicOffset = false; // the music's position, in milliseconds (the musicOffsetMs attribute)
    bool logParsers = true;   // a save logs each parser it keeps; a page kept for rolling back is no save
};

// The save slot's XML document of the running game (UTF-8, tab indentation).
std::string buildSlotDocument(Game& game, const NovelState& vars, const SlotDocumentParts& parts = {});

} // namespace qle::play
