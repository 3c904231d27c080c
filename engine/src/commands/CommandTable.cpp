#include "commands/CommandTable.h"

#include <algorithm>

#include "commands/CmdHandlers.h"
#include "services/Services.h"

namespace qle::CmdHandlers {

namespace {

CommandTable g_table;

CommandTable buildTable() {
    CommandTable table;
    for (void (*family)(CommandTable&) :
         {registerImageCommands, registerButtonCommands, registerTextCommands, registerTextStyleCommands,
          registerFlowCommands, registerAnimationCommands, registerAudioCommands, registerVariableCommands,
          registerSystemCommands})
        family(table);
    std::stable_sort(table.begin(), table.end(),
                     [](const CommandRow& a, const CommandRow& b) { return a.priority < b.priority; });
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

const CommandTable& commandTable() {
    return g_table;
}

DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync) {
    DispatchResult result;
    result.sync = sync;
    NovelCommands& commands = *Services::pNCommands;
    for (const CommandRow& row : g_table) {
        if (!(commands.*row.command)->test(tokens)) continue;
        result.accepted = true;
        CommandContext context{parser, line, tokens, result};
        row.run(context);
        break;
    }
    return result;
}

} // namespace qle::CmdHandlers
