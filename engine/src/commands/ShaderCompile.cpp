/*
 * Compiles fragment shader source while catching what the graphics library writes to its error
 * stream, and reads that source from the loose game folder or else the package. The caller reads
 * with readShaderSource and then passes the string to compileFragmentShader. Files over 1 MiB are
 * refused, and a failed compile hands back the compiler's own lines.
 */
#include "commands/ShaderCompile.h"

#include <fstream>
#include <sstream>

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>

#include "resources/NStream.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

// A shader file larger than this is no shader: it is not read whole into memory.
constexpr std::streamoff kMaxShaderBytes = 1 << 20;

// The compiler's lines without the library's own heading and without blank lines.
std::wstring compilerLines(const std::string& captured) {
    // For example, "Failed to compile fragment shader:", "0:3: error A", "" and "0:4: error B"
    // become "0:3: error A | 0:4: error B".
    std::istringstream in(captured);
    std::wstring out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.rfind("Failed to compile", 0) == 0) continue;
        out += (out.empty() ? L"" : L" | ") + NHelper::s2ws(line);
    }
    return out.empty() ? L"the compiler gave no reason" : out;
}

} // namespace

bool compileFragmentShader(sf::Shader& shader, const std::string& source, std::wstring& message) {
    std::ostringstream captured;
    // The library's error stream is pointed at a local buffer only for this one load; it is
    // restored at once so later errors do not go to a buffer that is destroyed on return.
    std::streambuf* const previous = sf::err().rdbuf(captured.rdbuf());
    const bool compiled = shader.loadFromMemory(source, sf::Shader::Fragment);
    sf::err().rdbuf(previous);
    if (!compiled) message = compilerLines(captured.str());
    return compiled;
}

bool readShaderSource(const std::wstring& path, std::string& source) {
    // A loose file is tried first and read in binary mode; only when it will not open does the
    // package entry count.
    std::ifstream loose(NHelper::ws2s(GamePath::prefix + path), std::ios::binary);
    if (loose) {
        loose.seekg(0, std::ios::end);
        const std::streamoff size = loose.tellg();
        // tellg gives -1 on failure; 1 << 20 caps the file at 1048576 bytes.
        if (size < 0 || size > kMaxShaderBytes) return false;
        source.assign(static_cast<size_t>(size), '\0');
        loose.seekg(0);
        return static_cast<bool>(loose.read(source.data(), size));
    }
    NStream stream;
    if (!stream.open(path)) return false;
    const sf::Int64 size = stream.getSize();
    if (size < 0 || size > kMaxShaderBytes) return false;
    source.assign(static_cast<size_t>(size), '\0');
    return stream.read(source.data(), size) == size;
}

} // namespace qle::CmdHandlers
