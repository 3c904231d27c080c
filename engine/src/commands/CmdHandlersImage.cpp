// Image and entity commands: backgrounds, CGs, removal, layers, image changes, mirroring.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

namespace qle::CmdHandlers {

void ExecuteBg(const Tokens&) {
    logNotImplemented(L"bg");
}

void ExecuteCG(const Tokens&) {
    logNotImplemented(L"cg");
}

void ExecuteRemove(const Tokens&) {
    logNotImplemented(L"remove");
}

void ExecuteClear(const Tokens&) {
    logNotImplemented(L"clear");
}

void ExecuteLayer(const Tokens&, int) {
    logNotImplemented(L"layer");
}

void ExecuteImage(const Tokens&) {
    logNotImplemented(L"image");
}

void ExecuteInverse(const Tokens&) {
    logNotImplemented(L"inverse");
}

} // namespace qle::CmdHandlers
