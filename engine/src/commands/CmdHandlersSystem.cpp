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
            {&NovelCommands::dialog, 630, [](CommandContext& c) { ExecuteDialog(c.tokens); }},
            {&NovelCommands::open, 660, [](CommandContext& c) { ExecuteOpen(c.tokens); }},
            {&NovelCommands::endGame, 670, [](CommandContext& c) { ExecuteEndGame(c.tokens); }},
            {&NovelCommands::clearRGB, 680, [](CommandContext& c) { ExecuteClearRGB(c.tokens); }},
            {&NovelCommands::quickSave, 690, [](CommandContext& c) { ExecuteQuickSave(c.tokens); }},
            {&NovelCommands::quickLoad, 700, [](CommandContext& c) { ExecuteQuickLoad(c.tokens); }},
            {&NovelCommands::savedataPage, 710, [](CommandContext& c) { ExecuteSavedataPage(c.tokens); }},
            {&NovelCommands::mouseCursor, 720, [](CommandContext& c) { ExecuteMouseCursor(c.tokens); }},
            {&NovelCommands::createDummyCG, 740, [](CommandContext& c) { ExecuteCreateDummyCG(c.tokens); }},
        });
}

} // namespace qle::CmdHandlers
