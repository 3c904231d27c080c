#pragma once
// The command table: one row per command, giving its vocabulary entry (whose token test decides), the
// dispatch priority and the handler. Each family file registers its own rows; installCommandTable()
// declares their entries to the vocabulary, sorts the rows by priority and hands the dispatcher to the
// parser. Adding a command touches its family file only.
#include <string>
#include <vector>

#include "commands/CommandSignature.h"
#include "script/CommandDefinition.h"
#include "script/Dispatch.h"
#include "script/NovelCommands.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

// What a handler gets for the line it runs: the processed tokens and raw line, and the result it fills.
struct CommandContext {
    Game& game; // the game whose script runs the line
    Parser& parser;
    const std::wstring& line;
    const Parser::Tokens& tokens;
    DispatchResult& result;
};

// One command as its family file declares it.
struct CommandRow {
    // The vocabulary entry: default word, token limits and match kind. Declared at installation; its token
    // test decides whether the row takes a line.
    CommandDefinition entry;
    // Lines are offered to rows in ascending priority and the first that accepts wins. Prefix commands
    // claim every line whose first token starts with their word, so a longer word sharing the prefix needs
    // a lower number (alphaFadein before alpha). Numbers step by ten to leave room.
    int priority;
    // nullptr: a vocabulary entry only, never offered a script line (continue_game).
    void (*run)(CommandContext& context);
    // The arguments after the command word (commands/CommandSignature.h): the handler reads its tokens by
    // their names, the script check checks numbers, files and keywords from it, the save replay lays out
    // its lines by it. nullptr: not declared (the check looks at the token count only).
    const wchar_t* args = nullptr;
};

// What the family files fill.
using CommandTable = std::vector<CommandRow>;

// A row as the dispatcher walks it: the vocabulary id of its entry is resolved once, at installation, and
// is valid in every vocabulary built since (the editor's reload included).
struct DispatchRow {
    CommandId command;
    int priority;
    void (*run)(CommandContext& context);
    const Signature* signature; // the row's parsed arguments; null when it declares none
};

// One per family file.
void registerImageCommands(CommandTable& table);
void registerButtonCommands(CommandTable& table);
void registerTextCommands(CommandTable& table);
void registerTextStyleCommands(CommandTable& table);
void registerFlowCommands(CommandTable& table);
void registerAnimationCommands(CommandTable& table);
void registerAudioCommands(CommandTable& table);
void registerVariableCommands(CommandTable& table);
void registerSystemCommands(CommandTable& table);
void registerCharacterCommands(CommandTable& table);

// Every family's rows, in declaration order.
CommandTable collectRows();
// What is wrong with the rows' argument declarations: one that does not parse, or one whose shortest line
// differs from its entry's minimum token count. Installation logs each; the table test wants none.
std::vector<std::wstring> checkDeclarations(const CommandTable& rows);

// Collects every family's rows, declares their vocabulary entries (before the first vocabulary is built),
// installs the dispatcher in the parser and the variable sources in the variable store. Called at start-up.
void installCommandTable();
// The rows with a handler, in dispatch order (empty before installCommandTable).
const std::vector<DispatchRow>& commandTable();
// Runs the first row whose command accepts tokens.
DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync);

} // namespace qle::CmdHandlers
