#pragma once
// Key V switches self-voicing on and off, and the frame hands the speech its volume.
#include <SFML/Window/Event.hpp>

#include "services/NovelState.h"

namespace qle {
class Game;
}

namespace qle::play {

// True when event was the self-voicing key and was used: V without Control, Alt or the system key, while no
// text is typed into the game and the game binds no keyTrigger to V (a game's own binding wins).
bool onSelfVoicingKey(Game& game, const sf::Event& event);
// The voice volume (master x voice / 100), as voices play at it.
void applySpeechVolume(const NovelState& state);

} // namespace qle::play
