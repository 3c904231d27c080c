#pragma once
// A command's vocabulary entry as the code that owns the command declares it, and the list of declared
// entries that every vocabulary (NovelCommands) is built from. The command families declare the entries of
// their rows when the command table is installed at start-up, so the script layer never names a command it
// does not use itself.
#include <cstddef>
#include <vector>

namespace qle {

enum class Match : bool { prefix, exact };

struct CommandDefinition {
    const wchar_t* word; // default word (a string literal); the game's command file may rename it
    int minimum;         // token limits, command word included: see NovelCommand
    int maximum;
    Match match;
};

// A declared command's position in the declaration list, which is also its position in every vocabulary
// built after the declaration: a rebuilt vocabulary (the editor's reload) keeps every id valid.
using CommandId = std::size_t;

// Adds definition to the list and returns its id. A default word declared again keeps its first definition
// and id; different limits for the same word are a programming error.
CommandId declareCommand(const CommandDefinition& definition);
// Every declared definition, indexed by id.
const std::vector<CommandDefinition>& declaredCommands();

// The bookmark marks a jump target: the parser finds bookmarks by its current word, and the flow family
// dispatches it so that a bookmark line is not an unknown command.
extern const CommandDefinition bookmarkCommand;

} // namespace qle
