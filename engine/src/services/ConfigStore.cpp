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

std::wstring configFile() {
    return NovelState().configFolder + L"Config.xml";
}

// The player's copy when the game folder cannot be written and settings were written back before.
std::string configPath() {
    return NHelper::ws2s(GamePath::readable(configFile()));
}

bool sameStamp(const Cache& c, const struct stat& st) {
    return c.size == st.st_size && c.mtime.tv_sec == st.st_mtim.tv_sec &&
           c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The cached document, parsed again when the path or the file's stamp changed; null when the file is
// missing.
Cache* document() {
    Cache& c = cache();
    const std::string path = configPath();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        c.loaded = false;
        if (!c.missingShown) platform::showMessageBox(L"Config.xml file not found. cur-directory:");
        c.missingShown = true;
        return nullptr;
    }
    c.missingShown = false;
    if (c.loaded && c.path == path && sameStamp(c, st)) return &c;
    std::string reason;
    const pugi::xml_parse_result result = loadXmlFile(c.doc, path, reason);
    c.path = path;
    c.loaded = true;
    c.clean = result.status == pugi::status_ok;
    c.mtime = st.st_mtim;
    c.size = st.st_size;
    if (!c.clean)
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (Config.xml) does not parse (%s): settings are not written \n",
                                    NHelper::s2ws(result.description()).c_str());
    return &c;
}

} // namespace

bool readGameSetting(const char* attribute, int32_t& value) {
    Cache* c = document();
    if (!c) return false;
    value = configInt(c->doc.child("Tessary").child("GameSettings"), attribute);
    return true;
}

bool readGameSettingText(const char* attribute, std::string& value) {
    Cache* c = document();
    value.clear();
    if (!c) return false;
    value = c->doc.child("Tessary").child("GameSettings").attribute(attribute).as_string();
    return true;
}

bool writeGameSetting(const char* attribute, int32_t value) {
    return writeGameSettingText(attribute, std::to_string(value).c_str());
}

bool writeGameSettingText(const char* attribute, const char* value) {
    Cache* c = document();
    if (!c || !c->clean) return false;
    pugi::xml_node root = c->doc.child("Tessary");
    if (!root) return false;
    pugi::xml_node settings = root.child("GameSettings");
    if (!settings) settings = root.append_child("GameSettings");
    pugi::xml_attribute attr = settings.attribute(attribute);
    if (attr && std::string(attr.value()) == value) return true; // unchanged: the file is not rewritten
    if (!attr) attr = settings.append_attribute(attribute);
    attr.set_value(value);
    std::ostringstream out;
    c->doc.save(out, "\t");
    const std::string target = NHelper::ws2s(GamePath::writable(configFile()));
    if (!writeFileAtomically(target, out.str())) {
        writetrouble::report(target,
                             L"the setting " + NHelper::s2ws(attribute) + L" was not kept in Config.xml",
                             lastWriteError());
        c->loaded = false; // the document no longer matches the file
        return false;
    }
    writetrouble::noteWritten();
    c->path = target;
    struct stat st {};
    if (stat(c->path.c_str(), &st) == 0) {
        c->mtime = st.st_mtim;
        c->size = st.st_size;
    }
    return true;
}

void forgetConfigCache() {
    Cache& c = cache();
    c.doc.reset();
    c.loaded = false;
    c.path.clear();
    c.missingShown = false;
}

} // namespace qle::config
