#pragma once
// What input handling, variables, auto reading and autoplay ask of a text box through a plain entity
// pointer. Safe on any entity: an entity that is no text box answers "not flowing, no text" and ignores
// edits.
#include <memory>
#include <string>

namespace qle {

class Game;

class NEntity;
struct NovelState;

// The text box the script writes into (the entity named by the current text box name), or null when that
// name refers to nothing or to an entity that is no text box.
std::shared_ptr<NEntity> currentTextbox(const NovelState& state);
// The entity registered under name when it is a text box, else null.
std::shared_ptr<NEntity> textboxNamed(const NovelState& state, const std::wstring& name);

bool textboxIsFlowing(NEntity& box);
float textboxFlowElapsedMs(NEntity& box); // since the flow started (steady clock)
bool textboxFlowTimerRunning(NEntity& box);
void textboxStopFlow(NEntity& box); // the next frame shows the whole text
// The current text state's text; false when the box has no text state.
bool textboxText(NEntity& box, std::wstring& text);
// Pushes a new text state for line and sets its text (shown at once, no flow).
void textboxSetText(NEntity& box, const std::wstring& text, int line);
// Scrolls the shown backlog one step (down = towards newer lines); nothing when there is no backlog.
void scrollShownBacklog(Game& game, bool down);

} // namespace qle
