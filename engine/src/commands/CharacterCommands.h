#pragma once
// Speaker lines: `character KEY 'Shown Name' [colour=#RRGGBB] [voice=prefix] [language=xx]` declares a
// speaker, `KEY "text` shows a line it speaks, `nameFrame NAME` names the frame hidden with the name labels
// during narration. The handlers and the script check read a declaration through the same functions here.
#include <string>
#include <vector>

#include "services/Characters.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

using Tokens = std::vector<std::wstring>;

// Why key cannot name a character (empty when it can): speaker lines are told from commands by it.
std::wstring characterKeyProblem(const std::wstring& key);
// The shown name of a declaration's name token: its quotes come off ('Mina Sato' shows Mina Sato).
std::wstring characterShownName(const std::wstring& token);
// Reads the option tokens of a declaration into out; each one it cannot take is described in problems
// (the option is then left out).
void readCharacterOptions(const Tokens& options, Character& out, std::vector<std::wstring>& problems);

// A speaker line (`KEY "text`) of a declared character: true when the line is one (and was shown).
bool isSpeakerLine(Game& game, const Tokens& tokens);
// Shows a speaker line: the character speaks, then the text from its quote on is an ordinary dialogue line.
void ExecuteSpeakerLine(Game& game, const Tokens& tokens, const std::wstring& line);
// A plain quote line: in a game with characters it is narration (no name, no name box).
void startNarration(Game& game);
// The voice file a voice line plays: the file as written, after the prefix of the character its name is.
std::wstring voiceFileOf(Game& game, const std::wstring& name, const std::wstring& file);

} // namespace qle::CmdHandlers
