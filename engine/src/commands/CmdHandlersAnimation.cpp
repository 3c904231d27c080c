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
            {&NovelCommands::animation, 380, [](CommandContext& c) { ExecuteAnimation(c.tokens); }},
            {&NovelCommands::loop, 390, [](CommandContext& c) { ExecuteLoop(c.tokens); }},
            {&NovelCommands::loopEnd, 400, [](CommandContext& c) { ExecuteLoopEnd(c.tokens); }},
            {&NovelCommands::move, 410,
             [](CommandContext& c) { c.result.duration = ExecuteMove(c.tokens, c.result.sync); }},
            {&NovelCommands::fadein, 420,
             [](CommandContext& c) { c.result.duration = ExecuteFadein(c.tokens, c.result.sync); }},
            {&NovelCommands::fadeout, 430,
             [](CommandContext& c) { c.result.duration = ExecuteFadeout(c.tokens, c.result.sync); }},
            {&NovelCommands::rotate, 440,
             [](CommandContext& c) { c.result.duration = ExecuteRotate(c.tokens, c.result.sync); }},
            {&NovelCommands::zoom, 450,
             [](CommandContext& c) { c.result.duration = ExecuteZoom(c.tokens, c.result.sync); }},
            // Before the prefix command alpha, which would otherwise claim these words.
            {&NovelCommands::alphaFadein, 460,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.tokens, true, true);
             }},
            {&NovelCommands::alphaFadeout, 470,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.tokens, true, false);
             }},
            {&NovelCommands::alpha, 480,
             [](CommandContext& c) { c.result.duration = ExecuteAlpha(c.tokens, c.result.sync); }},
            {&NovelCommands::cameraReset, 490, [](CommandContext& c) { ExecuteCameraReset(c.tokens); }},
            {&NovelCommands::rgb, 520,
             [](CommandContext& c) { c.result.duration = ExecuteRGB(c.tokens, c.result.sync); }},
            {&NovelCommands::shaderEffect, 540,
             [](CommandContext& c) { ExecuteShaderEffect(c.tokens, c.result.sync); }},
        });
}

} // namespace qle::CmdHandlers
