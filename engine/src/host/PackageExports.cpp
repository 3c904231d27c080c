// Exports for the tool that builds a game's packages: the package password (so entries are encrypted with
// the value the reader uses) and the engine's reversible byte transformation of a file.
#include <fcntl.h>
#include <unistd.h>

#include <cwchar>
#include <fstream>
#include <sstream>

#include "quillane/Engine.h"
#include "resources/PackagePassword.h"
#include "support/AtomicFile.h"
#include "support/NHelper.h"

namespace {
// Every kTransformStep-th byte, starting with the first, is complemented; doing it twice restores the file.
constexpr size_t kTransformStep = 7;
} // namespace

QL_EXPORT const wchar_t* getKey() {
    // Created on the first call and kept for the life of the library, so the pointer stays valid.
    static const std::wstring key = qle::NHelper::s2ws(qle::packagePassword());
    return key.c_str();
}

QL_EXPORT int fillKey(wchar_t* buffer) {
    const std::wstring key = qle::NHelper::s2ws(qle::packagePassword());
    std::wmemcpy(buffer, key.c_str(), key.size());
    buffer[key.size()] = L'\0';
    return static_cast<int>(key.size());
}

QL_EXPORT bool compressQLPAK(const wchar_t* path) {
    if (!path) return false;
    const std::string file = qle::NHelper::ws2s(path);
    // The file must exist and be writable; nothing is created for a missing path.
    const int fd = open(file.c_str(), O_RDWR);
    if (fd < 0) return false;
    close(fd);
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string content = ss.str();
    for (size_t i = 0; i < content.size(); i += kTransformStep)
        content[i] = static_cast<char>(~content[i]);
    return qle::writeFileAtomically(file, content);
}
