#pragma once
// Input that moves the story on: triggers bound by keyTrigger, the continue action, the buttons under the
// mouse and the per-frame run of timers. Window events reach UpdateKeyboard and UpdateMouse (Play.h).
#include <cstdint>
#include <string>

namespace qle::play {

bool hasTrigger(int32_t code, bool isMouse);
bool hasTriggerForKeyName(const std::wstring& name, bool isMouse);
// Runs the trigger bound to code; false when it is absent, blocked or dropped (edit mode above its line).
bool execTrigger(int32_t code, bool isMouse);

// The continue action of a click, space, return or a wheel step down: completes a flowing text, otherwise
// queues a read of the current parser. True when the input was used.
bool ExecuteContinueGame();

// Clickable entities (buttons, system buttons, trackbars): the button code installs the handler that
// offers a hover (kind 1) or click (kind 2) at the mouse position; true when a button consumed it.
using ButtonHandler = bool (*)(int kind, const std::wstring& label);
void installButtonHandler(ButtonHandler handler);
// Offers a hover (kind 1) or click (kind 2) to the buttons under the mouse; false until buttons exist.
bool checkButtonsAtMouse(int kind, const std::wstring& label);

// Entity pass: runs due timers (not while the message-box script runs), drops fired one-shot timers; in
// edit mode there are no timers. Also releases a movie wait when no movie is left to end it.
void runTimers();
void releaseOrphanMovieWait();

} // namespace qle::play
