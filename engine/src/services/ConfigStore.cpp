#include "services/ConfigStore.h"
#include "support/FileRead.h"
#include "support/GamePath.h"

#include <sys/stat.h>

#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "platform/MessageBox.h"
#include "services/ConfigFile.h"
#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/NHelper.h"
#include "support/WriteTrouble.h"

namespace qle::config {

namespace {

struct Cache {
    std::string path; // the file the document was parsed from
    pugi::xml_document doc;
    bool loaded = false;
    bool clean = false;       // parsed without error: only then may it be written back
    struct timespec mtime {}; // of the parsed file, to notice edits made by others
    off_t size = -1;
    bool missingShown = false; // the "not found" box is shown once per disappearance
};

Cache& cache() {
    static Cache c;
    return c;
}
// The player's settings file (PlayerSettings), when the game names one.
Cache& playerCache() {
    static Cache c;
    return c;
}

std::wstring configFile() {
    return NovelState().configFolder + L"Config.xml";
}

// The player's copy when the game folder cannot be written and settings were written back before.
std::string configPath() {
    return NHelper::ws2s(GamePath::readable(configFile()));
}

// "Config.xml" or "settings.xml", as the messages name the file.
std::wstring fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return NHelper::s2ws(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool sameStamp(const Cache& c, const struct stat& st) {
    return c.size == st.st_size && c.mtime.tv_sec == st.st_mtim.tv_sec &&
           c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void noteStamp(Cache& c) {
    struct stat st {};
    if (stat(c.path.c_str(), &st) == 0) {
        c.mtime = st.st_mtim;
        c.size = st.st_size;
    }
}

// c parsed from path again when the path or the file's stamp changed; false when the file is missing.
bool parsed(Cache& c, const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        c.loaded = false;
        return false;
    }
    if (c.loaded && c.path == path && sameStamp(c, st)) return true;
    std::string reason;
    const pugi::xml_parse_result result = loadXmlFile(c.doc, path, reason);
    c.path = path;
    c.loaded = true;
    c.clean = result.status == pugi::status_ok;
    c.mtime = st.st_mtim;
    c.size = st.st_size;
    if (!c.clean)
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (%s) does not parse (%s): settings are not written \n",
                                    fileName(path).c_str(), NHelper::s2ws(result.description()).c_str());
    return true;
}

// The cached Config.xml, null when the file is missing.
Cache* document() {
    Cache& c = cache();
    if (!parsed(c, configPath())) {
        if (!c.missingShown) platform::showMessageBox(L"Config.xml file not found. cur-directory:");
        c.missingShown = true;
        return nullptr;
    }
    c.missingShown = false;
    return &c;
}

// The game's player settings file (relative to the game folder), or empty when the game names none.
std::wstring playerFile(const Cache& authored) {
    return playerSettingsFile(authored.doc.child("Tessary").child("Settings"));
}

// The player's settings document: parsed from the file when it exists, otherwise a new empty one (the
// first setting the player changes makes the file).
Cache* playerDocument(const std::wstring& relative) {
    Cache& c = playerCache();
    if (parsed(c, NHelper::ws2s(GamePath::readable(relative)))) return &c;
    c.doc.reset();
    c.doc.append_child("Tessary").append_child("GameSettings");
    c.clean = true;
    c.path.clear();
    return &c;
}

// The player's value of attribute when the player's file holds one, else the game's.
pugi::xml_attribute settingAttribute(Cache& authored, const char* attribute) {
    const std::wstring file = playerFile(authored);
    if (!file.empty()) {
        const pugi::xml_attribute mine =
            playerDocument(file)->doc.child("Tessary").child("GameSettings").attribute(attribute);
        if (mine) return mine;
    }
    return authored.doc.child("Tessary").child("GameSettings").attribute(attribute);
}

// Stores value in c's GameSettings and writes c to target; true also when the value was already stored.
bool storeSetting(Cache& c, const std::string& target, const char* attribute, const char* value) {
    if (!c.clean) return false;
    pugi::xml_node root = c.doc.child("Tessary");
    if (!root) return false;
    pugi::xml_node settings = root.child("GameSettings");
    if (!settings) settings = root.append_child("GameSettings");
    pugi::xml_attribute attr = settings.attribute(attribute);
    if (attr && std::string(attr.value()) == value) return true; // unchanged: the file is not rewritten
    if (!attr) attr = settings.append_attribute(attribute);
    attr.set_value(value);
    std::ostringstream out;
    c.doc.save(out, "\t");
    if (!writeFileAtomically(target, out.str())) {
        writetrouble::report(
            target, L"the setting " + NHelper::s2ws(attribute) + L" was not kept in " + fileName(target),
            lastWriteError());
        c.loaded = false; // the document no longer matches the file
        return false;
    }
    writetrouble::noteWritten();
    c.path = target;
    c.loaded = true;
    noteStamp(c);
    return true;
}

} // namespace

bool readGameSetting(const char* attribute, int32_t& value) {
    Cache* c = document();
    if (!c) return false;
    value = configIntText(settingAttribute(*c, attribute).as_string());
    return true;
}

bool readGameSettingText(const char* attribute, std::string& value) {
    Cache* c = document();
    value.clear();
    if (!c) return false;
    value = settingAttribute(*c, attribute).as_string();
    return true;
}

bool writeGameSetting(const char* attribute, int32_t value) {
    return writeGameSettingText(attribute, std::to_string(value).c_str());
}

bool writeGameSettingText(const char* attribute, const char* value) {
    Cache* c = document();
    if (!c) return false;
    const std::wstring file = playerFile(*c);
    if (!file.empty())
        return storeSetting(*playerDocument(file), NHelper::ws2s(GamePath::writable(file)), attribute, value);
    return storeSetting(*c, NHelper::ws2s(GamePath::writable(configFile())), attribute, value);
}

void forgetConfigCache() {
    for (Cache* c : {&cache(), &playerCache()}) {
        c->doc.reset();
        c->loaded = false;
        c->path.clear();
        c->missingShown = false;
    }
}

} // namespace qle::config
