// Animation commands: tweens, animation loops, shader effects, the camera reset.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"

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

void registerAnimationCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"animation", 5, -1, Match::exact}, 380, [](CommandContext& c) { ExecuteAnimation(c.tokens); }},
            {{L"loop", 3, -1, Match::exact}, 390, [](CommandContext& c) { ExecuteLoop(c.tokens); }},
            {{L"loopEnd", 2, -1, Match::exact}, 400, [](CommandContext& c) { ExecuteLoopEnd(c.tokens); }},
            {{L"move", 4, -1, Match::prefix},
             410,
             [](CommandContext& c) { c.result.duration = ExecuteMove(c.tokens, c.result.sync); }},
            {{L"fadein", 2, -1, Match::exact},
             420,
             [](CommandContext& c) { c.result.duration = ExecuteFadein(c.tokens, c.result.sync); }},
            {{L"fadeout", 2, -1, Match::exact},
             430,
             [](CommandContext& c) { c.result.duration = ExecuteFadeout(c.tokens, c.result.sync); }},
            {{L"rotate", 3, -1, Match::prefix},
             440,
             [](CommandContext& c) { c.result.duration = ExecuteRotate(c.tokens, c.result.sync); }},
            {{L"zoom", 3, -1, Match::prefix},
             450,
             [](CommandContext& c) { c.result.duration = ExecuteZoom(c.tokens, c.result.sync); }},
            // Before the prefix command alpha, which would otherwise claim these words.
            {{L"alphaFadein", 2, 3, Match::exact},
             460,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.tokens, true, true);
             }},
            {{L"alphaFadeout", 2, 3, Match::exact},
             470,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.tokens, true, false);
             }},
            {{L"alpha", 3, -1, Match::prefix},
             480,
             [](CommandContext& c) { c.result.duration = ExecuteAlpha(c.tokens, c.result.sync); }},
            {{L"cameraReset", 1, 0, Match::exact},
             490,
             [](CommandContext& c) { ExecuteCameraReset(c.tokens); }},
            {{L"rgb", 3, -1, Match::prefix},
             520,
             [](CommandContext& c) { c.result.duration = ExecuteRGB(c.tokens, c.result.sync); }},
            {{L"shaderEffect", 3, 5, Match::exact},
             540,
             [](CommandContext& c) { ExecuteShaderEffect(c.tokens, c.result.sync); }},
        });
}

} // namespace qle::CmdHandlers
