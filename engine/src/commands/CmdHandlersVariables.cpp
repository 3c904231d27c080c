// The variable sources the store (services/VariablesStore.h) cannot reach from its layer: script variables
// of the current parser and textbox texts. `var` and `if` live in CmdHandlersVarCommands.cpp.
#include "commands/CmdHandlers.h"
#include "entities/Textbox.h"
#include "entities/TextboxAccess.h"
#include "script/Parser.h"
#include "services/Game.h"

namespace qle::CmdHandlers {

namespace {

bool scriptVariable(Game& game, const std::wstring& name, std::wstring& value) {
    const std::shared_ptr<Parser> parser = game.PeekParserStack() ? game.CurParser() : nullptr;
    if (!parser) return false;
    for (const auto& [varName, varValue] : parser->m_script_vars)
        if (varName == name) {
            value = varValue;
            return true;
        }
    return false;
}

// The current text of the textbox called name without its line feeds; false when name is no textbox with
// text.
bool textboxText(Game& game, const std::wstring& name, std::wstring& value) {
    const NovelState* vars = game.SysVars();
    if (!vars) return false;
    const EntityPtr found = textboxNamed(*vars, name);
    if (!found) return false;
    NTextbox& box = static_cast<NTextbox&>(*found);
    if (box.m_TextStates.empty()) return false;
    const std::wstring text = box.getCurrentTextState().getString().toWideString();
    value.clear();
    for (wchar_t c : text)
        if (c != L'\n') value += c;
    return true;
}

} // namespace

void installVariableSources() {
    variables::VariableSources sources;
    sources.scriptVariable = scriptVariable;
    sources.textboxText = textboxText;
    variables::installVariableSources(sources);
}

} // namespace qle::CmdHandlers
