// The check compiles the game's shaders as play would, in a context of its own without a window.
#include <SFML/Graphics/Shader.hpp>

#include "commands/ScriptCheck.h"
#include "commands/ShaderCompile.h"
#include "platform/X11Display.h"
#include "support/NHelper.h"

namespace qle::check {

ShaderVerdict compileGameShader(const std::wstring& path, std::wstring& message) {
    // Asked once: the answer does not change during a check.
    static std::string why;
    static const bool gl = platform::graphicsAvailable(why) && sf::Shader::isAvailable();
    if (!gl) {
        message = why.empty() ? L"this system's OpenGL has no shaders" : NHelper::s2ws(why);
        return ShaderVerdict::notChecked;
    }
    std::string source;
    if (!CmdHandlers::readShaderSource(path, source)) return ShaderVerdict::unreadable;
    sf::Shader shader;
    return CmdHandlers::compileFragmentShader(shader, source, message) ? ShaderVerdict::compiles
                                                                       : ShaderVerdict::fails;
}

} // namespace qle::check
