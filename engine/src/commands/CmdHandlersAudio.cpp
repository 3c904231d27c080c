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
            {{L"bgm", 2, 3, Match::exact}, 550, [](CommandContext& c) { ExecuteMusic(c.tokens); }},
            {{L"soundEffect", 3, 4, Match::exact},
             560,
             [](CommandContext& c) { ExecuteSoundEffect(c.tokens); }},
            {{L"voice", 2, 4, Match::exact}, 570, [](CommandContext& c) { ExecuteVoice(c.tokens, true); }},
            {{L"bgvoice", 3, -1, Match::exact}, 580, [](CommandContext& c) { ExecuteBgVoice(c.tokens); }},
            {{L"volume", 3, 0, Match::exact}, 590, [](CommandContext& c) { ExecuteVolume(c.tokens); }},
            {{L"movie", 8, -1, Match::exact}, 600, [](CommandContext& c) { ExecuteMovie(c.tokens); }},
        });
}

} // namespace qle::CmdHandlers
