#include <set>

#include "commands/CmdHandlers.h"
#include "script/Parser.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

void logNotImplemented(const wchar_t* command) {
    // Once per command: a script full of dialogue must not bury everything else in the log.
    static std::set<std::wstring> reported;
    if (!reported.insert(command).second) return;
    const std::shared_ptr<Parser> parser = Services::CurParser();
    NHelper::OutputDebugStringN(
        L"WARNING. [CmdHandlers] command '%s' is not implemented yet. script-name:%s curline:%i \n", command,
        parser ? parser->scriptName.c_str() : L"", parser ? parser->readlineno : 0);
}

} // namespace qle::CmdHandlers
