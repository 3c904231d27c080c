// The variable store's persistent side: global variables in global0.xml, save-slot information read by
// name, and the random generator behind `var x = random n`.
#include <chrono>
#include <mutex>
#include <random>

#include <pugixml.hpp>

#include "commands/Variables.h"
#include "script/GlobalData.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::variables {

// Returned by saveSlotInfo when the slot cannot be worked out: no system variables, no numeric
// vn_slotsPerPage, or a name whose index is not a number.
const wchar_t* const kMissing = L"_VALUE_DOES_NOT_EXIST";

namespace {
std::mt19937& generator() {
    // One engine for the whole process, seeded on first use from the random device mixed with the
    // steady clock; seedRandom resets its state.
    static std::mt19937 engine = [] {
        std::random_device device;
        const auto clock = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return std::mt19937(device() ^ clock);
    }();
    return engine;
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}
} // namespace

int32_t drawRandom() {
    // Draws are uniform over 0 to 32767, both ends included.
    std::uniform_int_distribution<int32_t> range(0, 32767);
    return range(generator());
}

void seedRandom(uint32_t seed) {
    // After the same seed, the same sequence of draws repeats.
    generator().seed(seed);
}

bool saveGlobalVariables() {
    const NovelState* vars = Services::SysVars();
    if (!vars) return false;
    pugi::xml_document doc;
    GlobalData::load(doc); // a missing file starts an empty document
    // The GlobalVars element is removed before a new one is written, and the rest of the document
    // is kept.
    doc.remove_child("GlobalVars");
    pugi::xml_node globals = doc.append_child("GlobalVars");
    for (const auto& [name, value] : vars->variables) {
        // Only names of two or more characters that start with '*' are global, so a lone "*" is
        // skipped.
        if (name.size() < 2 || name[0] != L'*') continue;
        pugi::xml_node var = globals.append_child("var");
        var.append_attribute("var_name").set_value(NHelper::ws2s(name).c_str());
        var.append_attribute("var_val").set_value(NHelper::ws2s(value).c_str());
    }
    return GlobalData::save(doc);
}

std::wstring saveSlotInfo(const std::wstring& name) {
    const NovelState* vars = Services::SysVars();
    if (!vars) return kMissing;
    const auto perPage = vars->variables.find(L"vn_slotsPerPage");
    int32_t slotsPerPage = 0;
    if (perPage == vars->variables.end() || !NHelper::isNumber({perPage->second}, true) ||
        !NHelper::toInt(perPage->second, slotsPerPage))
        return kMissing;
    const bool savedText = startsWith(name, L"vn_saveinfoStr");
    // A name starting with vn_saveinfoStr loses those 14 characters and reads the saved text; any
    // other name loses its first 11 and reads the date.
    const std::wstring rest = name.substr(savedText ? 14 : 11);
    int32_t index = 0;
    if (!NHelper::isNumber({rest}, true) || !NHelper::toInt(rest, index)) return kMissing;
    // Slot is slots per page times the current page plus the index: 6 per page, page 2 and index 3
    // give saveslot15.xml.
    const int64_t slot = static_cast<int64_t>(slotsPerPage) * vars->saveSlotPage + index;
    const std::string path = NHelper::ws2s(Services::pathPrefix + vars->saveFolder + L"saveslot" +
                                           std::to_wstring(slot) + L".xml");
    pugi::xml_document doc;
    // A slot file that is missing or unreadable gives an empty string, not kMissing, and so does a
    // missing attribute.
    if (!doc.load_file(path.c_str())) return L"";
    const pugi::xml_node info = doc.child("Info");
    const char* attribute = savedText ? "saveCurText" : "saveDate";
    return NHelper::s2ws(info.attribute(attribute).as_string());
}

} // namespace qle::variables
