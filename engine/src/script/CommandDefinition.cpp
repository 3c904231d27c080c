/*
 * Keeps the process-wide list that every vocabulary is built from. Declaring a word returns its
 * position in the list, and declaring the same word again returns the position it already has.
 */
#include "script/CommandDefinition.h"

#include <cassert>
#include <cwchar>

namespace qle {

namespace {
std::vector<CommandDefinition> g_declared;
} // namespace

const CommandDefinition bookmarkCommand{L"bookmark", -1, -1, Match::exact};

CommandId declareCommand(const CommandDefinition& definition) {
    for (CommandId id = 0; id < g_declared.size(); ++id) {
        const CommandDefinition& known = g_declared[id];
        // Entries match by default word alone, so each declaration scans every earlier entry. The
        // assert checks the limits only when NDEBUG is not defined.
        if (std::wcscmp(known.word, definition.word) != 0) continue;
        assert(known.minimum == definition.minimum && known.maximum == definition.maximum &&
               known.match == definition.match && "a command word declared twice with different limits");
        return id;
    }
    g_declared.push_back(definition);
    return g_declared.size() - 1;
}

const std::vector<CommandDefinition>& declaredCommands() {
    return g_declared;
}

} // namespace qle
