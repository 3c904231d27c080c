// Audio and movie commands.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"

namespace qle::CmdHandlers {

void ExecuteMusic(const Tokens&) {
    logNotImplemented(L"bgm");
}

void ExecuteSoundEffect(const Tokens&) {
    logNotImplemented(L"soundEffect");
}

void ExecuteVoice(const Tokens&, bool) {
    logNotImplemented(L"voice");
}

void ExecuteBgVoice(const Tokens&) {
    logNotImplemented(L"bgvoice");
}

void ExecuteVolume(const Tokens&) {
    logNotImplemented(L"volume");
}

void ExecuteMovie(const Tokens&) {
    logNotImplemented(L"movie");
}

void registerAudioCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {&NovelCommands::bgm, 550, [](CommandContext& c) { ExecuteMusic(c.tokens); }},
            {&NovelCommands::soundEffect, 560, [](CommandContext& c) { ExecuteSoundEffect(c.tokens); }},
            {&NovelCommands::voice, 570, [](CommandContext& c) { ExecuteVoice(c.tokens, true); }},
            {&NovelCommands::bgvoice, 580, [](CommandContext& c) { ExecuteBgVoice(c.tokens); }},
            {&NovelCommands::volume, 590, [](CommandContext& c) { ExecuteVolume(c.tokens); }},
            {&NovelCommands::movie, 600, [](CommandContext& c) { ExecuteMovie(c.tokens); }},
        });
}

} // namespace qle::CmdHandlers
