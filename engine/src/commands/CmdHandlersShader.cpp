// The shader effect command: fragment shaders from the Shaders/ folder or package, pooled by file name and
// set on entities, which then draw through them.
#include <SFML/Graphics/Shader.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandSignature.h"
#include "entities/Entity.h"
#include "entities/EntityDraw.h"
#include "commands/ShaderCompile.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

std::wstring shadersFolder(Game& game) {
    const NovelState* state = game.SysVars();
    return state ? state->resourceFolders[8].first : std::wstring(L"Shaders/");
}

// The loose file in the game folder, else the package entry. A file that does not compile is reported
// with the compiler's message (the log adds the script line).
bool loadShader(Game& game, const std::wstring& name) {
    const std::wstring path = shadersFolder(game) + name;
    std::string source;
    if (!readShaderSource(path, source)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. [ExecuteShaderEffect] the shader %s could not be opened \n",
                                    path.c_str());
        return false;
    }
    auto shader = std::make_shared<sf::Shader>();
    std::wstring message;
    if (!compileFragmentShader(*shader, source, message)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. [ExecuteShaderEffect] the shader %s does not compile: %s \n",
                                    path.c_str(), message.c_str());
        return false;
    }
    shaderPool()[name] = std::move(shader);
    return true;
}

} // namespace

int ExecuteShaderEffect(Game& game, const Tokens& tokens, bool) {
    if (!sf::Shader::isAvailable()) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. [ExecuteShaderEffect] shaders cannot be used on this system \n");
        return -1;
    }
    const Args args(game, L"shaderEffect", tokens);
    const std::wstring name = args.str(L"shader");
    if (name.empty()) return -1;
    const std::vector<EntityPtr> targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    if (name == L"none") {
        for (const EntityPtr& e : targets)
            if (e) e->setShaderEffect(ShaderEffect{});
        return -1;
    }
    int32_t duration = 1;
    args.number(L"ms", duration);
    const NovelState* state = game.SysVars();
    const bool held = shaderPool().count(name) != 0;
    if (held)
        NHelper::OutputDebugStringN(Severity::info, L"[ExecuteShaderEffect] reloading shader:%s \n",
                                    name.c_str());
    // The editor reloads every time, so an edited shader file shows at once.
    if ((!held || (state && !state->gameMode)) && !loadShader(game, name)) return 0;
    for (const EntityPtr& e : targets)
        if (e) e->setShaderEffect(ShaderEffect{name, static_cast<float>(duration)});
    return -1;
}

} // namespace qle::CmdHandlers
