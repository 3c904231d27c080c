// The variable store: lookups by name, {{name}} expansion, save-slot information and the random generator.
#include <chrono>
#include <mutex>
#include <random>

#include <pugixml.hpp>

#include "services/Game.h"
#include "services/VariablesStore.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle::variables {

const wchar_t* const kMissing = L"_VALUE_DOES_NOT_EXIST";

namespace {
// Built on first call from the hardware source XORed with the steady clock's tick count cut to 32
// bits, so two runs differ even where the device is deterministic.
std::mt19937& generator() {
    static std::mt19937 engine = [] {
        std::random_device device;
        const auto clock = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return std::mt19937(device() ^ clock);
    }();
    return engine;
}

// rfind starting at position 0 can only match at index 0, so this tests the prefix without
// scanning the rest of the text.
bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

VariableSources g_sources; // empty until the command layer installs them
} // namespace

void installVariableSources(const VariableSources& sources) {
    g_sources = sources;
}

// Order of lookup: slot page, save-slot info, script variables (underscore names, no novel state
// needed), textbox texts, then the novel state's variables; the first hit wins.
std::wstring getVariableValue(Game& game, const std::wstring& name) {
    const NovelState* vars = game.SysVars();
    // saveSlotPage counts from 0 while the shown page number counts from 1, so page 0 reads "1".
    if (vars && startsWith(name, L"vn_slotPageNum")) return std::to_wstring(vars->saveSlotPage + 1);
    // The vn_saveinfo prefix also covers vn_saveinfoStr and vn_saveinfoHead.
    if (vars && startsWith(name, L"vn_saveinfo")) return saveSlotInfo(game, name);
    std::wstring value;
    if (startsWith(name, L"_") && g_sources.scriptVariable && g_sources.scriptVariable(game, name, value))
        return value;
    if (vars) {
        if (g_sources.textboxText && g_sources.textboxText(game, name, value)) return value;
        const auto found = vars->variables.find(name);
        if (found != vars->variables.end()) return found->second;
    }
    NHelper::OutputDebugStringN(Severity::warning,
                                L"[getVariableValue] WARNING: value:'%s' DOES NOT EXIST \n", name.c_str());
    return kMissing;
}

// Example: "Hi {{name}}!" gives a=3, b=9, so the name is substr(5, 4) = "name". Only the first
// reference that has a value is replaced; a missing one moves both searches on.
std::wstring ExpandVariables(Game& game, const std::wstring& token) {
    size_t a = token.find(L"{{");
    size_t b = token.find(L"}}");
    while (a != std::wstring::npos && b != std::wstring::npos) {
        if (b >= a + 2) {
            const std::wstring value = getVariableValue(game, token.substr(a + 2, b - a - 2));
            if (value != kMissing) return token.substr(0, a) + value + token.substr(b + 2);
        }
        a = token.find(L"{{", a + 1);
        b = token.find(L"}}", b + 1);
    }
    return token;
}

int32_t drawRandom() {
    // Both bounds are inclusive, giving 32768 possible values.
    std::uniform_int_distribution<int32_t> range(0, 32767);
    return range(generator());
}

void seedRandom(uint32_t seed) {
    generator().seed(seed);
}

// Example with most 30: a space at index 24 gives the first 24 letters plus "..."; a last space
// before index 15 cuts at 30 instead.
std::wstring firstWords(const std::wstring& text, size_t most) {
    if (text.size() <= most) return text;
    size_t cut = text.rfind(L' ', most);
    if (cut == std::wstring::npos || cut < most / 2) cut = most; // one long word (or no spaces: CJK)
    return text.substr(0, cut) + L"...";
}

std::wstring saveSlotInfo(Game& game, const std::wstring& name) {
    const NovelState* vars = game.SysVars();
    if (!vars) return kMissing;
    const auto perPage = vars->variables.find(L"vn_slotsPerPage");
    int32_t slotsPerPage = 0;
    if (perPage == vars->variables.end() || !NHelper::isNumber({perPage->second}, true) ||
        !NHelper::toInt(perPage->second, slotsPerPage))
        return kMissing;
    const bool savedText = startsWith(name, L"vn_saveinfoStr");
    const bool head = startsWith(name, L"vn_saveinfoHead");
    // Skips the prefix (14, 15 or 11 letters) to leave only the slot index.
    const std::wstring rest = name.substr(savedText ? 14 : head ? 15 : 11);
    int32_t index = 0;
    if (!NHelper::isNumber({rest}, true) || !NHelper::toInt(rest, index)) return kMissing;
    // Widened to 64 bits so a large page times page size cannot overflow. Example: 6 per page,
    // page 2, index 3 gives saveslot15.xml.
    const int64_t slot = static_cast<int64_t>(slotsPerPage) * vars->saveSlotPage + index;
    const std::string path =
        NHelper::ws2s(GamePath::readable(vars->saveFolder + L"saveslot" + std::to_wstring(slot) + L".xml"));
    pugi::xml_document doc;
    std::string reason;
    // A slot whose file is absent or unreadable answers an empty string rather than kMissing.
    if (!loadXmlFile(doc, path, reason)) return L"";
    const pugi::xml_node info = doc.child("Info");
    const char* attribute = savedText || head ? "saveCurText" : "saveDate";
    const std::wstring text = NHelper::s2ws(info.attribute(attribute).as_string());
    return head ? firstWords(text, kSlotHeadLetters) : text;
}

} // namespace qle::variables
