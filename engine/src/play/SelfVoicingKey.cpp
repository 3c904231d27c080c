/*
 * Handles the V key that toggles self-voicing, and passes the player's master and voice volumes on
 * to speech.
 */
#include "play/SelfVoicingKey.h"

#include "commands/CmdHandlers.h"
#include "play/Input.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "speech/SelfVoicing.h"
#include "support/NHelper.h"

namespace qle::play {

bool onSelfVoicingKey(Game& game, const sf::Event& event) {
    if (event.type != sf::Event::KeyPressed || event.key.code != sf::Keyboard::V) return false;
    if (event.key.control || event.key.alt || event.key.system) return false;
    if (game.Lines().currentState() == WAIT_TEXT_INPUT || hasTrigger(game, sf::Keyboard::V, false))
        return false;
    NHelper::OutputDebugStringN(Severity::info, L"\nINPUT KEYBOARD::V self-voicing \n");
    CmdHandlers::switchSelfVoicing(!speech::selfVoicing());
    return true;
}

void applySpeechVolume(const NovelState& state) {
    // Both factors become float before multiplying, so fractions survive: master 33 and voice 50
    // give 16.5, not the 16 that integer division would give.
    speech::setSpeechVolume(static_cast<float>(state.sysMasterVolume) *
                            static_cast<float>(state.sysVoiceVolume) / 100.f);
}

} // namespace qle::play
