#pragma once
// Compiling a fragment shader with the compiler's own message. The graphics library writes the message to
// its error stream, where the log would pick it up later as a line of its own that names neither the
// shader nor the script line; here it is caught and handed back.
#include <string>

namespace sf {
class Shader;
}

namespace qle::CmdHandlers {

// False when the source does not compile; message then holds what the compiler said (one line per line).
bool compileFragmentShader(sf::Shader& shader, const std::string& source, std::wstring& message);

// The whole file: the loose file in the game folder, else the package entry. False when neither opens.
bool readShaderSource(const std::wstring& path, std::string& source);

} // namespace qle::CmdHandlers
