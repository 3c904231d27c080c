// The shader effect command: fragment shaders from the Shaders/ folder or package, pooled by file name and
// set on entities, which then draw through them.
#include <filesystem>

#include <SFML/Graphics/Shader.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandSignature.h"
#include "entities/Entity.h"
#include "entities/EntityDraw.h"
#include "resources/NStream.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

enum class LoadMethod { undecided, files, streams };

// Engine-wide, decided by the first shader that loads.
struct LoadMethodPart {
    LoadMethod value = LoadMethod::undecided;
};
LoadMethod& loadMethodOf(Game& game) {
    return game.part<LoadMethodPart>().value;
}

std::wstring shadersFolder(Game& game) {
    const NovelState* state = game.SysVars();
    return state ? state->resourceFolders[8].first : std::wstring(L"Shaders/");
}

bool loadFromFile(Game& game, sf::Shader& shader, const std::wstring& path) {
    const std::string file = NHelper::ws2s(GamePath::prefix + path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false; // not here: the package may hold it
    if (!shader.loadFromFile(file, sf::Shader::Fragment)) return false;
    if (loadMethodOf(game) == LoadMethod::undecided) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"\n[ExecuteShaderEffect] LOAD METHOD SET: LOAD_FROM_FILE \n\n");
        loadMethodOf(game) = LoadMethod::files;
    }
    return true;
}

bool loadFromStream(Game& game, sf::Shader& shader, const std::wstring& path) {
    NStream stream;
    if (!stream.open(path)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ExecuteShaderEffect] ERROR. NStream::open FAILED. filepath:%s \n",
                                    path.c_str());
        return false;
    }
    if (!shader.loadFromStream(stream, sf::Shader::Fragment)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ExecuteShaderEffect] ERROR. loadFromStream FAILED. filepath:%s \n",
                                    path.c_str());
        return false;
    }
    if (loadMethodOf(game) == LoadMethod::undecided) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"\n[ExecuteShaderEffect] LOAD METHOD SET: LOAD_FROM_STREAM \n\n");
        loadMethodOf(game) = LoadMethod::streams;
    }
    return true;
}

bool loadShader(Game& game, const std::wstring& name) {
    const std::wstring path = shadersFolder(game) + name;
    auto shader = std::make_shared<sf::Shader>();
    const bool loaded = (loadMethodOf(game) != LoadMethod::streams && loadFromFile(game, *shader, path)) ||
                        loadFromStream(game, *shader, path);
    if (loaded) shaderPool()[name] = std::move(shader);
    return loaded;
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
