// Keyboard and mouse handling of single input events. The frame (HandleEvents) already routes every input
// event here; clicks, keys, the wheel, buttons and triggers are handled once the input layer and the
// clickable entities exist. Until then the first event of each kind says so in the log.
#include <SFML/Window/Event.hpp>

#include "services/Services.h"
#include "support/NHelper.h"

namespace qle {

void UpdateKeyboard(const sf::Event&) {
    static bool told = false;
    if (told) return;
    told = true;
    NHelper::OutputDebugStringN(L"(UpdateKeyboard) WARNING: keyboard input not implemented \n");
}

void Services::UpdateMouse(const sf::Event&) {
    static bool told = false;
    if (told) return;
    told = true;
    NHelper::OutputDebugStringN(L"(Services::UpdateMouse) WARNING: mouse input not implemented \n");
}

} // namespace qle
