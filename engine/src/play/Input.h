#pragma once
// Input that moves the story on: triggers bound by keyTrigger, the continue action, the buttons under the
// mouse and the per-frame run of timers. Window events reach UpdateKeyboard and UpdateMouse (Play.h).
#include <cstdint>
#include <string>

namespace qle {

class Game;
class NButton;
} // namespace qle

namespace qle::play {

bool hasTrigger(Game& game, int32_t code, bool isMouse);
bool hasTriggerForKeyName(Game& game, const std::wstring& name, bool isMouse);
// Runs the trigger bound to code; false when it is absent, blocked or dropped (edit mode above its line).
bool execTrigger(Game& game, int32_t code, bool isMouse);

// The continue action of a click, space, return or a wheel step down: completes a flowing text, otherwise
// queues a read of the current parser. True when the input was used.
bool ExecuteContinueGame(Game& game);

// The pad's A at a wait for text input ends it, as the return key's character does.
void endTextInputByPad(Game& game);
// Return's continue: ends a movie the player may end, then the continue action.
void continueByKey(Game& game);
// What a right click does: leaves auto or skip reading, ends a movie the player may end, else offers the
// click to the buttons at the pointer (when buttonsAtPointer) and runs the "r.click" trigger. Escape and
// the gamepad's back and menu buttons do it with no button at the pointer.
void rightClickAction(Game& game, bool buttonsAtPointer);

// Offers a hover (kind 1) or click (kind 2, label "left.click" or "right.click") at the mouse position to
// the buttons and sliders of the input list; true when a button consumed it. A click on a slider holds its
// knob until the button is released.
bool checkButtonsAtMouse(Game& game, int kind, const std::wstring& label);
// A left click on this button as the mouse gives it (autoplay picking a choice).
bool clickButtonDirectly(NButton& button);
// The focus's Enter on a button: a left click as the mouse gives it, without the pointer's position.
bool pressFocusedButton(NButton& button);
// The focus left this button: its normal look again unless the pointer is over it.
void leaveFocusLook(NButton& button);
// Whether the script that restricted button input to itself (btnAliveRegion) blocks this button.
bool buttonBlockedByRegion(const NButton& button);
// The held slider follows the mouse (window pixel position) / is let go.
void dragTrackbarTo(Game& game, int x, int y);
void releaseDraggedTrackbar(Game& game);

// Entity pass: runs due timers (not while the message-box script runs), drops fired one-shot timers; in
// edit mode there are no timers. Also releases a movie wait when no movie is left to end it.
void runTimers(Game& game);
void releaseOrphanMovieWait(Game& game);

} // namespace qle::play
