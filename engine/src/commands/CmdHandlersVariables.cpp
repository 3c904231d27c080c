// Variable commands and variable lookup. Script lines reach variables through ExpandVariables, which the
// dispatcher applies to every unquoted token.
#include "commands/CmdHandlers.h"
#include "script/Parser.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {
const wchar_t* const kMissing = L"_VALUE_DOES_NOT_EXIST";
}

// Save-slot information (vn_slotPageNum, vn_saveinfo...) and textbox texts join the lookup with the save
// slots and text boxes; until then those names resolve through the store like any other.
std::wstring getVariableValue(const std::wstring& name) {
    if (!name.empty() && name[0] == L'_') {
        if (const std::shared_ptr<Parser> parser = Services::CurParser())
            for (const auto& [varName, value] : parser->m_script_vars)
                if (varName == name) return value;
    }
    if (const NovelState* vars = Services::SysVars()) {
        const auto found = vars->variables.find(name);
        if (found != vars->variables.end()) return found->second;
    }
    NHelper::OutputDebugStringN(L"[getVariableValue] WARNING: value:'%s' DOES NOT EXIST \n", name.c_str());
    return kMissing;
}

std::wstring ExpandVariables(const std::wstring& token) {
    size_t a = token.find(L"{{");
    size_t b = token.find(L"}}");
    while (a != std::wstring::npos && b != std::wstring::npos) {
        if (b >= a + 2) {
            const std::wstring value = getVariableValue(token.substr(a + 2, b - a - 2));
            if (value != kMissing) return token.substr(0, a) + value + token.substr(b + 2);
        }
        a = token.find(L"{{", a + 1);
        b = token.find(L"}}", b + 1);
    }
    return token;
}

void ExecuteVar(const Tokens&) {
    logNotImplemented(L"var");
}
void ExecuteVarIf(const Tokens&) {
    logNotImplemented(L"if");
}

} // namespace qle::CmdHandlers
