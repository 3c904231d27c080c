#pragma once
// Input that moves the story on: key and mouse names, triggers bound by keyTrigger, the continue action and
// the per-frame run of timers. Window events reach UpdateKeyboard and Services::UpdateMouse (Services.h).
#include <cstdint>
#include <string>

namespace qle {

// Script key names ("a", "space", "f1", ...) to window-library key codes; -1 for an unknown name.
int32_t keyboardKeyCode(const std::wstring& name);
// "l.click" 0, "r.click" 1, "wheel.up" 2, "wheel.down" 3; -1 otherwise.
int32_t mouseKeyCode(const std::wstring& name);
// The first name of a code, "" when it has none.
std::wstring keyNameOf(int32_t code, bool isMouse);

bool hasTrigger(int32_t code, bool isMouse);
bool hasTriggerForKeyName(const std::wstring& name, bool isMouse);
// Runs the trigger bound to code; false when it is absent, blocked or dropped (edit mode above its line).
bool execTrigger(int32_t code, bool isMouse);

// The continue action of a click, space, return or a wheel step down: completes a flowing text, otherwise
// queues a read of the current parser. True when the input was used.
bool ExecuteContinueGame();

// Offers a hover (kind 1) or click (kind 2) to the buttons under the mouse; false until buttons exist.
bool checkButtonsAtMouse(int kind, const std::wstring& label);

// Entity pass: runs due timers (not while the message-box script runs), drops fired one-shot timers; in
// edit mode there are no timers. Also releases a movie wait when no movie is left to end it.
void runTimers();
void releaseOrphanMovieWait();
// True when a movie entity exists that can end a movie wait.
bool movieEntityPresent();

} // namespace qle
