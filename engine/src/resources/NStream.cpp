// Interim: loose files only.
#include "resources/NStream.h"

#include <fstream>
#include <sstream>

#include "services/Services.h"
#include "support/NHelper.h"

namespace qle {
bool NStream::ReadTxtFile(const std::string& path, std::wstring& out) {
    std::ifstream in(NHelper::ws2s(Services::pathPrefix) + path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = NHelper::s2ws(ss.str());
    return true;
}
} // namespace qle
