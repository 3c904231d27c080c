#include "commands/CommandTable.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "commands/CharacterCommands.h"
#include "commands/CmdHandlers.h"
#include "services/Game.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

// The rows in dispatch order and the parsed declarations. Built once, the first time either is asked for,
// and never changed: a restart may happen inside a handler that is walking the rows, and every game shares
// them.
struct InstalledTable {
    std::vector<DispatchRow> rows;
    std::map<std::wstring, Signature> signatures; // by default word; nodes stay put, rows point at them

    // Declaration follows the families' order and their rows' order; ids are positions in that order.
    InstalledTable() {
        const CommandTable declared = collectRows();
        for (const std::wstring& error : checkDeclarations(declared))
            // Installed before any novel state, when the log keeps format texts as they are.
            LogFormatted(Severity::error, L"ERROR. (installCommandTable) %s \n", error.c_str());
        for (const CommandRow& row : declared) {
            const CommandId id = declareCommand(row.entry);
            const Signature* signature = nullptr;
            if (row.args) {
                Signature parsed = parseSignature(row.args);
                if (parsed.error.empty()) signature = &(signatures[row.entry.word] = std::move(parsed));
            }
            if (row.run) rows.push_back({id, row.priority, row.run, signature});
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const DispatchRow& a, const DispatchRow& b) { return a.priority < b.priority; });
    }
};

const InstalledTable& installed() {
    static const InstalledTable table;
    return table;
}

} // namespace

CommandTable collectRows() {
    CommandTable rows;
    for (void (*family)(CommandTable&) :
         {registerImageCommands, registerButtonCommands, registerTextCommands, registerTextStyleCommands,
          registerFlowCommands, registerAnimationCommands, registerAudioCommands, registerVariableCommands,
          registerSystemCommands, registerCharacterCommands})
        family(rows);
    return rows;
}

std::vector<std::wstring> checkDeclarations(const CommandTable& rows) {
    std::vector<std::wstring> errors;
    for (const CommandRow& row : rows) {
        if (!row.args) continue;
        const std::wstring word = row.entry.word;
        const Signature s = parseSignature(row.args);
        if (!s.error.empty()) {
            errors.push_back(word + L": " + s.error);
            continue;
        }
        const int minimum = row.entry.minimum;
        if (minimum >= 0 && s.minimumTokens() != static_cast<size_t>(minimum))
            errors.push_back(word + L": its arguments make lines of at least " +
                             std::to_wstring(s.minimumTokens()) + L" tokens, its entry says " +
                             std::to_wstring(minimum));
        // An entry that stops short of what its arguments take refuses lines the check accepts.
        const int maximum = row.entry.maximum == 0 ? minimum : row.entry.maximum;
        if (minimum >= 0 && maximum >= 0 && s.maximumTokens() > static_cast<size_t>(maximum))
            errors.push_back(word + L": its arguments make lines of up to " +
                             (s.maximumTokens() == SIZE_MAX ? std::wstring(L"any number of")
                                                            : std::to_wstring(s.maximumTokens())) +
                             L" tokens, its entry stops at " + std::to_wstring(maximum));
    }
    return errors;
}

const Signature* signatureOf(const std::wstring& defaultWord) {
    const auto& signatures = installed().signatures;
    const auto found = signatures.find(defaultWord);
    return found == signatures.end() ? nullptr : &found->second;
}

void installCommandTable() {
    (void)installed();
    LineDispatcher dispatcher;
    dispatcher.dispatch = dispatchLine;
    dispatcher.textLine = [](Parser& parser, const Tokens& tokens, const std::wstring& line, bool newLine) {
        ExecuteLine(parser.game, tokens, line, newLine);
    };
    installLineDispatcher(dispatcher);
    installVariableSources();
}

const std::vector<DispatchRow>& commandTable() {
    return installed().rows;
}

DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync) {
    Game& game = parser.game;
    DispatchResult result;
    result.sync = sync;
    if (isSpeakerLine(game, tokens)) {
        // A declared character's key before a quote: a dialogue line it speaks, before any command word
        // (a key may start like a prefix command).
        result.accepted = true;
        ExecuteSpeakerLine(game, tokens, line);
        parser.setTextBlock(true);
        return result;
    }
    NovelCommands& commands = *game.pNCommands;
    for (const DispatchRow& row : installed().rows) {
        const NovelCommand* command = commands.command(row.command);
        if (!command || !command->test(tokens)) continue;
        result.accepted = true;
        CommandContext context{parser.game, parser, line, tokens, result};
        row.run(context);
        break;
    }
    return result;
}

} // namespace qle::CmdHandlers
