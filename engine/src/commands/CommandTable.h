#pragma once
// The command table: one row per command, giving its vocabulary entry (whose token test decides), the
// dispatch priority and the handler. Each family file registers its own rows; installCommandTable()
// declares their entries to the vocabulary, sorts the rows by priority and hands the dispatcher to the
// parser. Adding a command touches its family file only.
#include <string>
#include <vector>

#include "script/CommandDefinition.h"
#include "script/Dispatch.h"
#include "script/NovelCommands.h"

namespace qle::CmdHandlers {

// What a handler gets for the line it runs: the processed tokens and raw line, and the result it fills.
struct CommandContext {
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
    // Which tokens after the command word are numbers, for the script check: one letter a token, separated
    // by spaces: "n" a number, "w" any word, "t" a target list (a name, or names joined by commas: "a, b");
    // "<n" alone: the last token is a number. Tokens beyond the shape (options, text) are not checked.
    const wchar_t* numbers = nullptr;
};

// What the family files fill.
using CommandTable = std::vector<CommandRow>;

// A row as the dispatcher walks it: the vocabulary id of its entry is resolved once, at installation, and
// is valid in every vocabulary built since (the editor's reload included).
struct DispatchRow {
    CommandId command;
    int priority;
    void (*run)(CommandContext& context);
    const wchar_t* numbers; // the row's number shape (CommandRow::numbers)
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

// Collects every family's rows, declares their vocabulary entries (before the first vocabulary is built),
// installs the dispatcher in the parser and the variable sources in the variable store. Called at start-up.
void installCommandTable();
// The rows with a handler, in dispatch order (empty before installCommandTable).
const std::vector<DispatchRow>& commandTable();
// Runs the first row whose command accepts tokens.
DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync);

} // namespace qle::CmdHandlers
