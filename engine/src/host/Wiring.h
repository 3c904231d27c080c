#pragma once
// Start-up wiring. Lower layers never include higher ones; where one must reach up at run time (the log
// asking for the script line, the pool activating the window's GL context, the parser handing a line to
// the commands), it exposes a plain installer, and this is the one place that calls them all.
namespace qle {

class Game;

// Installs every seam. Idempotent; every export that can start the engine calls it first.
void wireEngine();

// Builds the command vocabulary, the first novel state (game settings, global variables, the entity-type
// words) and the system entities. The parser stack, when there is one, exists already.
void startNovelState(bool isApplication); // the current game
void startNovelState(Game& game, bool isApplication);

} // namespace qle
