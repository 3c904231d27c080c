// Animation commands: tweens, animation loops, shader effects, the camera reset.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

namespace qle::CmdHandlers {

void ExecuteAnimation(const Tokens&) {
    logNotImplemented(L"animation");
}

void ExecuteLoop(const Tokens&) {
    logNotImplemented(L"loop");
}

void ExecuteLoopEnd(const Tokens&) {
    logNotImplemented(L"loopEnd");
}

int ExecuteMove(const Tokens&, bool) {
    logNotImplemented(L"move");
    return 0;
}

int ExecuteFadein(const Tokens&, bool) {
    logNotImplemented(L"fadein");
    return 0;
}

int ExecuteFadeout(const Tokens&, bool) {
    logNotImplemented(L"fadeout");
    return 0;
}

int ExecuteRotate(const Tokens&, bool) {
    logNotImplemented(L"rotate");
    return 0;
}

int ExecuteZoom(const Tokens&, bool) {
    logNotImplemented(L"zoom");
    return 0;
}

int ExecuteAlphaFade(const Tokens&, bool, bool) {
    logNotImplemented(L"alphaFadein/alphaFadeout");
    return 0;
}

int ExecuteAlpha(const Tokens&, bool) {
    logNotImplemented(L"alpha");
    return 0;
}

int ExecuteRGB(const Tokens&, bool) {
    logNotImplemented(L"rgb");
    return 0;
}

int ExecuteShaderEffect(const Tokens&, bool) {
    logNotImplemented(L"shaderEffect");
    return 0;
}

void ExecuteCameraReset(const Tokens&) {
    logNotImplemented(L"cameraReset");
}

} // namespace qle::CmdHandlers
