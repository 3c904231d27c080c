#include "services/ConfigFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "services/Game.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

namespace {
// Copies the GameSettings attributes of the file at path (when it reads) over doc's.
void layGameSettingsOver(pugi::xml_document& doc, const std::wstring& path) {
    pugi::xml_document copy;
    std::string reason;
    if (!loadXmlFile(copy, NHelper::ws2s(path), reason)) return;
    const pugi::xml_node players = copy.child("Tessary").child("GameSettings");
    pugi::xml_node root = doc.child("Tessary");
    if (!players || !root) return;
    pugi::xml_node settings = root.child("GameSettings");
    if (!settings) settings = root.append_child("GameSettings");
    for (const pugi::xml_attribute& attr : players.attributes()) {
        pugi::xml_attribute target = settings.attribute(attr.name());
        if (!target) target = settings.append_attribute(attr.name());
        target.set_value(attr.value());
    }
}

// The player's settings (GameSettings) laid over the game's own: those written back into a per-user copy
// of Config.xml when the game folder cannot be written, then those of the game's player settings file
// (PlayerSettings). Everything else still comes from the game, so a new release's Settings are not hidden
// behind a copy the player's last play left.
void takePlayersSettings(pugi::xml_document& doc, const std::wstring& relative) {
    const std::wstring own = GamePath::readable(relative);
    if (own != GamePath::prefix + relative) layGameSettingsOver(doc, own);
    const std::wstring file = playerSettingsFile(doc.child("Tessary").child("Settings"));
    if (!file.empty()) layGameSettingsOver(doc, GamePath::readable(file));
}
} // namespace

bool LoadConfigFile(pugi::xml_document& doc, const std::wstring& folder) {
    const std::string path = NHelper::ws2s(GamePath::prefix + folder + L"Config.xml");
    std::string reason;
    const pugi::xml_parse_result result = loadXmlFile(doc, path, reason);
    if (result.status == pugi::status_file_not_found) {
        platform::showMessageBox(L"Config.xml file not found. cur-directory:");
        return false;
    }
    if (result.status == pugi::status_io_error) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR: (Config.xml) %s: not read \n",
                                    NHelper::s2ws(reason).c_str());
        return false;
    }
    takePlayersSettings(doc, folder + L"Config.xml");
    return true;
}

std::wstring playerSettingsFile(const pugi::xml_node& settings) {
    const std::wstring file = configText(settings, "PlayerSettings");
    if (file.empty()) return file;
    // A name inside the game's data folder only: the file is written there.
    if (file[0] == L'/' || file.find(L"..") != std::wstring::npos || file.find(L'\\') != std::wstring::npos) {
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING: (Config.xml) PlayerSettings '%s' is not a file inside the game: "
            L"settings are written into Config.xml \n",
            file.c_str());
        return std::wstring();
    }
    return file;
}

std::wstring configText(const pugi::xml_node& node, const char* attribute) {
    return NHelper::s2ws(node.attribute(attribute).as_string());
}

int32_t configInt(const pugi::xml_node& node, const char* attribute) {
    return configIntText(node.attribute(attribute).as_string());
}

int32_t configIntText(const char* text) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX) return value < 0 ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace qle
