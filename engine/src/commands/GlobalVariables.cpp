// Global variables (names starting with '*') outlive a game session in global0.xml.
#include <cmath>
#include <cwchar>

#include <pugixml.hpp>

#include "commands/Variables.h"
#include "script/GlobalData.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::variables {

namespace {

bool asNumber(const std::wstring& text, double& out) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    out = std::wcstod(text.c_str(), &end);
    return end && *end == L'\0' && std::isfinite(out);
}

std::wstring numberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return std::to_wstring(static_cast<long long>(value));
    return std::to_wstring(value);
}

// What the file should hold for one variable. Another copy of the game may have written the file since this
// one last read it: a value this copy did not change takes the file's; a number both changed gets both
// changes (the other's value plus this copy's difference), so two copies counting never lose a step;
// otherwise this copy's value wins.
std::wstring merged(const std::wstring& mine, const std::wstring* synced, const std::wstring* inFile) {
    if (!inFile || (synced && *inFile == *synced)) return mine;
    if (synced && mine == *synced) return *inFile;
    double m = 0, s = 0, f = 0;
    if (synced && asNumber(mine, m) && asNumber(*synced, s) && asNumber(*inFile, f))
        return numberText(f + (m - s));
    return mine;
}

} // namespace

bool saveGlobalVariables(Game& game) {
    NovelState* vars = game.SysVars();
    if (!vars) return false;
    return GlobalData::update([vars](pugi::xml_document& doc) {
        std::map<std::wstring, std::wstring> file;
        for (pugi::xml_node globals = doc.child("GlobalVars"); globals;
             globals = globals.next_sibling("GlobalVars"))
            for (const pugi::xml_node var : globals.children()) {
                const std::wstring name = NHelper::s2ws(var.attribute("var_name").as_string());
                if (name.size() >= 2 && name[0] == L'*')
                    file[name] = NHelper::s2ws(var.attribute("var_val").as_string());
            }
        for (auto& [name, value] : vars->variables) {
            if (name.size() < 2 || name[0] != L'*') continue;
            const auto synced = vars->globalsInFile.find(name);
            const auto inFile = file.find(name);
            value = merged(value, synced == vars->globalsInFile.end() ? nullptr : &synced->second,
                           inFile == file.end() ? nullptr : &inFile->second);
            file[name] = value;
        }
        // Variables only another copy has set are kept, and this copy sees them too.
        for (const auto& [name, value] : file)
            vars->variables[name] = vars->globalsInFile[name] = value;
        // One element only: duplicates (from older files) would leave the reader with stale values.
        while (doc.remove_child("GlobalVars")) {
        }
        pugi::xml_node globals = doc.append_child("GlobalVars");
        for (const auto& [name, value] : file) {
            pugi::xml_node var = globals.append_child("var");
            var.append_attribute("var_name").set_value(NHelper::ws2s(name).c_str());
            var.append_attribute("var_val").set_value(NHelper::ws2s(value).c_str());
        }
    });
}

} // namespace qle::variables
