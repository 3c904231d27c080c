#include "services/ConfigFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "services/Services.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

bool LoadConfigFile(pugi::xml_document& doc) {
    std::wstring folder = L"Config/";
    if (const NovelState* state = Services::SysVars()) folder = state->configFolder;
    const std::string path = NHelper::ws2s(GamePath::readable(folder + L"Config.xml"));
    std::string reason;
    const pugi::xml_parse_result result = loadXmlFile(doc, path, reason);
    if (result.status == pugi::status_file_not_found) {
        platform::showMessageBox(L"Config.xml file not found. cur-directory:");
        return false;
    }
    if (result.status == pugi::status_io_error) {
        NHelper::OutputDebugStringN(L"ERROR: (Config.xml) %s: not read \n", NHelper::s2ws(reason).c_str());
        return false;
    }
    return true;
}

std::wstring configText(const pugi::xml_node& node, const char* attribute) {
    return NHelper::s2ws(node.attribute(attribute).as_string());
}

int32_t configInt(const pugi::xml_node& node, const char* attribute) {
    const char* text = node.attribute(attribute).as_string();
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX) return value < 0 ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace qle
