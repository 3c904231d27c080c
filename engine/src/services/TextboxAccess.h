#pragma once
// What input handling, variables, auto reading and autoplay need from a text box (and buttons), without
// depending on the text box classes: the text-box code installs these operations when it starts up
// (installTextboxOps). Until it does, every query answers "not flowing, no text" and edits are refused with
// a warning, so the callers work unchanged whether text boxes exist in this build or not.
#include <string>

namespace qle {

class NEntity;

struct TextboxOps {
    bool (*isFlowing)(NEntity& box) = nullptr;
    float (*flowElapsedMs)(NEntity& box) = nullptr; // since the flow started (steady clock)
    bool (*isFlowTimerRunning)(NEntity& box) = nullptr;
    void (*stopFlow)(NEntity& box) = nullptr; // the next frame shows the whole text
    // The current text state's text; false when the box has no text state.
    bool (*currentText)(NEntity& box, std::wstring& text) = nullptr;
    // Pushes a new text state for line and sets its text (shown at once, no flow).
    void (*setText)(NEntity& box, const std::wstring& text, int line) = nullptr;
    // Scrolls the shown backlog one step (down = towards newer lines).
    void (*scrollBacklog)(bool down) = nullptr;
};

void installTextboxOps(const TextboxOps& ops);
const TextboxOps& textboxOps();

// Convenience wrappers: safe on any entity, false/empty when the operation is not installed.
bool textboxIsFlowing(NEntity& box);
bool textboxText(NEntity& box, std::wstring& text);

// Clickable entities (buttons, system buttons, trackbars): the button code installs the handler that
// offers a hover (kind 1) or click (kind 2) at the mouse position; true when a button consumed it.
using ButtonHandler = bool (*)(int kind, const std::wstring& label);
void installButtonHandler(ButtonHandler handler);
ButtonHandler buttonHandler();

} // namespace qle
