// System commands: game end, quick save and load, save pages, desktop open, dialogs and
// message boxes, mouse cursor, clear colour, placeholder pictures.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"

namespace qle::CmdHandlers {

void ExecuteEndGame(const Tokens&) {
    logNotImplemented(L"endGame");
}

void ExecuteQuickSave(const Tokens&) {
    logNotImplemented(L"quickSave");
}

void ExecuteQuickLoad(const Tokens&) {
    logNotImplemented(L"quickLoad");
}

void ExecuteSavedataPage(const Tokens&) {
    logNotImplemented(L"savedataPage");
}

void ExecuteOpen(const Tokens&) {
    logNotImplemented(L"open");
}

void ExecuteDialog(const Tokens&) {
    logNotImplemented(L"dialog");
}

void ExecuteMessageBox(const Tokens&) {
    logNotImplemented(L"message box");
}

void ExecuteMouseCursor(const Tokens&) {
    logNotImplemented(L"mouseCursor");
}

void ExecuteClearRGB(const Tokens&) {
    logNotImplemented(L"clearRGB");
}

void ExecuteCreateDummyCG(const Tokens&) {
    logNotImplemented(L"createDummyCG");
}

void registerSystemCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"dialog", 3, -1, Match::exact}, 630, [](CommandContext& c) { ExecuteDialog(c.tokens); }},
            {{L"open", 2, 0, Match::exact}, 660, [](CommandContext& c) { ExecuteOpen(c.tokens); }},
            {{L"endGame", -1, -1, Match::exact}, 670, [](CommandContext& c) { ExecuteEndGame(c.tokens); }},
            {{L"clearRGB", 2, 4, Match::exact}, 680, [](CommandContext& c) { ExecuteClearRGB(c.tokens); }},
            {{L"quickSave", 1, 0, Match::exact}, 690, [](CommandContext& c) { ExecuteQuickSave(c.tokens); }},
            {{L"quickLoad", 1, 0, Match::exact}, 700, [](CommandContext& c) { ExecuteQuickLoad(c.tokens); }},
            {{L"savedataPage", 2, 0, Match::exact},
             710,
             [](CommandContext& c) { ExecuteSavedataPage(c.tokens); }},
            {{L"mouseCursor", 2, 0, Match::exact},
             720,
             [](CommandContext& c) { ExecuteMouseCursor(c.tokens); }},
            {{L"createDummyCG", 6, -1, Match::exact},
             740,
             [](CommandContext& c) { ExecuteCreateDummyCG(c.tokens); }},
            // Named in the vocabulary (a game may rename it) but never run from a script line: the continue
            // action is the input layer's.
            {{L"continue_game", -1, -1, Match::exact}, 0, nullptr},
        });
}

} // namespace qle::CmdHandlers
