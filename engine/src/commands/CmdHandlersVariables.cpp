// Variable lookup and expansion. Script lines reach variables through ExpandVariables, which the dispatcher
// applies to every unquoted token; `var` and `if` live in CmdHandlersVarCommands.cpp.
#include "commands/CmdHandlers.h"
#include "commands/Variables.h"
#include "entities/Entity.h"
#include "script/Parser.h"
#include "services/Services.h"
#include "entities/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {
bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The text of the textbox called name without its line feeds; false when name is no textbox with text.
bool textboxValue(const NovelState& vars, const std::wstring& name, std::wstring& value) {
    const auto found = vars.entities.m_nameReferences.find(name);
    if (found == vars.entities.m_nameReferences.end() || !found->second ||
        found->second->getNType() != NTYPE_TEXTBOX)
        return false;
    std::wstring text;
    if (!textboxText(*found->second, text)) return false;
    value.clear();
    for (wchar_t c : text)
        if (c != L'\n') value += c;
    return true;
}
} // namespace

std::wstring getVariableValue(const std::wstring& name) {
    const NovelState* vars = Services::SysVars();
    if (vars && startsWith(name, L"vn_slotPageNum")) return std::to_wstring(vars->saveSlotPage + 1);
    if (vars && startsWith(name, L"vn_saveinfo")) return variables::saveSlotInfo(name);
    if (startsWith(name, L"_")) {
        if (const std::shared_ptr<Parser> parser =
                Services::PeekParserStack() ? Services::CurParser() : nullptr)
            for (const auto& [varName, value] : parser->m_script_vars)
                if (varName == name) return value;
    }
    if (vars) {
        std::wstring text;
        if (textboxValue(*vars, name, text)) return text;
        const auto found = vars->variables.find(name);
        if (found != vars->variables.end()) return found->second;
    }
    NHelper::OutputDebugStringN(L"[getVariableValue] WARNING: value:'%s' DOES NOT EXIST \n", name.c_str());
    return variables::kMissing;
}

std::wstring ExpandVariables(const std::wstring& token) {
    size_t a = token.find(L"{{");
    size_t b = token.find(L"}}");
    while (a != std::wstring::npos && b != std::wstring::npos) {
        if (b >= a + 2) {
            const std::wstring value = getVariableValue(token.substr(a + 2, b - a - 2));
            if (value != variables::kMissing) return token.substr(0, a) + value + token.substr(b + 2);
        }
        a = token.find(L"{{", a + 1);
        b = token.find(L"}}", b + 1);
    }
    return token;
}

} // namespace qle::CmdHandlers
