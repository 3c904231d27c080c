#pragma once
// The command table: one row per dispatched command, giving the vocabulary entry whose token test decides,
// the dispatch priority and the handler. Each family file registers its own rows; installCommandTable()
// collects them in priority order and hands the dispatcher to the parser.
#include <string>
#include <vector>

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

struct CommandRow {
    NovelCommands::CommandPtr NovelCommands::*command;
    // Lines are offered to rows in ascending priority and the first that accepts wins. Prefix commands
    // claim every line whose first token starts with their word, so a longer word sharing the prefix needs
    // a lower number (alphaFadein before alpha). Numbers step by ten to leave room.
    int priority;
    void (*run)(CommandContext& context);
};

using CommandTable = std::vector<CommandRow>;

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

// Builds the table from every family, installs the dispatcher in the parser and the variable sources in the
// variable store. Called at start-up.
void installCommandTable();
// The rows in dispatch order (empty before installCommandTable).
const CommandTable& commandTable();
// Runs the first row whose command accepts tokens.
DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync);

} // namespace qle::CmdHandlers
