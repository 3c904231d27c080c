// Audio and movie commands.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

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

} // namespace qle::CmdHandlers
