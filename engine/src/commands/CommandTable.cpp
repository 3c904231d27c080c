#include "commands/CommandTable.h"

#include <algorithm>

#include "commands/CmdHandlers.h"
#include "services/Services.h"

namespace qle::CmdHandlers {

namespace {

std::vector<DispatchRow> g_table;

// Declaration follows the families' order and their rows' order; ids are positions in that order.
std::vector<DispatchRow> buildTable() {
    CommandTable rows;
    for (void (*family)(CommandTable&) :
         {registerImageCommands, registerButtonCommands, registerTextCommands, registerTextStyleCommands,
          registerFlowCommands, registerAnimationCommands, registerAudioCommands, registerVariableCommands,
          registerSystemCommands})
        family(rows);
    std::vector<DispatchRow> table;
    for (const CommandRow& row : rows) {
        const CommandId id = declareCommand(row.entry);
        if (row.run) table.push_back({id, row.priority, row.run, row.numbers});
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const DispatchRow& a, const DispatchRow& b) { return a.priority < b.priority; });
    return table;
}

} // namespace

void installCommandTable() {
    // Built once: the table never changes, and a restart may happen inside a handler that is walking it.
    if (g_table.empty()) g_table = buildTable();
    LineDispatcher dispatcher;
    dispatcher.dispatch = dispatchLine;
    dispatcher.textLine = ExecuteLine;
    installLineDispatcher(dispatcher);
    installVariableSources();
}

const std::vector<DispatchRow>& commandTable() {
    return g_table;
}

DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync) {
    DispatchResult result;
    result.sync = sync;
    NovelCommands& commands = *Services::pNCommands;
    for (const DispatchRow& row : g_table) {
        const NovelCommand* command = commands.command(row.command);
        if (!command || !command->test(tokens)) continue;
        result.accepted = true;
        CommandContext context{parser, line, tokens, result};
        row.run(context);
        break;
    }
    return result;
}

} // namespace qle::CmdHandlers
