// Global variables (names starting with '*') outlive a game session in global0.xml.
#include <pugixml.hpp>

#include "commands/Variables.h"
#include "script/GlobalData.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::variables {

bool saveGlobalVariables() {
    const NovelState* vars = Services::SysVars();
    if (!vars) return false;
    pugi::xml_document doc;
    GlobalData::load(doc); // a missing file starts an empty document
    // One element only: duplicates (from older files) would leave the reader with stale values.
    while (doc.remove_child("GlobalVars")) {
    }
    pugi::xml_node globals = doc.append_child("GlobalVars");
    for (const auto& [name, value] : vars->variables) {
        if (name.size() < 2 || name[0] != L'*') continue;
        pugi::xml_node var = globals.append_child("var");
        var.append_attribute("var_name").set_value(NHelper::ws2s(name).c_str());
        var.append_attribute("var_val").set_value(NHelper::ws2s(value).c_str());
    }
    return GlobalData::save(doc);
}

} // namespace qle::variables
