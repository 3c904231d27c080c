#pragma once
// Lookups shared by the text command files: finding text boxes, pushing a state for the command's line,
// loading fonts and reading number tokens.
#include <memory>
#include <string>
#include <vector>

#include "entities/Textbox.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

// The textbox registered under name, or null with a warning (anything else under that name counts as none).
TextboxPtr getTextboxWithName(Game& game, const std::wstring& name);
// A new text state of the named box for the main line, or null (with a warning).
sTextbox* pushAndGetSTextWithName(Game& game, const std::wstring& name);
// The state a style command changes: the box named by token 1 (named = true) or the current textbox.
sTextbox* getTextStateForCommand(Game& game, const std::wstring& token1, bool& named);
// Loads a font from the game's fonts folder; null when it cannot be loaded.
FontPtr loadFont(Game& game, const std::wstring& file);
// Number tokens of commands: signs allowed; false after the usual warning.
bool tokenToInt(const std::wstring& token, int32_t& out);

} // namespace qle::CmdHandlers
