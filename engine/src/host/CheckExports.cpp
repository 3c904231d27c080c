// The exports behind qlplay's tools for game authors: the script check, the decoders the game's files need
// and the command list.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "commands/CommandTable.h"
#include "commands/ScriptCheck.h"
#include "host/Wiring.h"
#include "quillane/Engine.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/DataHome.h"
#include "support/DebugLog.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace {

// Settings/@InitialScript, @MsgboxScript and @MenuScript (scripts the engine calls itself), and
// GameSettings/@sysWaitInputIcon of Config/Config.xml; false when the file is missing.
bool readScriptSettings(std::wstring& initial, std::vector<std::wstring>& engineCalled,
                        std::wstring& waitIcon) {
    pugi::xml_document config;
    const std::string path = qle::NHelper::ws2s(qle::GamePath::prefix + L"Config/Config.xml");
    if (config.load_file(path.c_str()).status == pugi::status_file_not_found) return false;
    const pugi::xml_node settings = config.child("Tessary").child("Settings");
    initial = qle::NHelper::s2ws(settings.attribute("InitialScript").as_string());
    for (const char* attribute : {"MsgboxScript", "MenuScript"}) {
        const std::wstring script = qle::NHelper::s2ws(settings.attribute(attribute).as_string());
        if (!script.empty()) engineCalled.push_back(script);
    }
    waitIcon = qle::NHelper::s2ws(
        config.child("Tessary").child("GameSettings").attribute("sysWaitInputIcon").as_string());
    return true;
}

// The tools log beside the game's own log, never over it: the debug.txt of the last play is what an author
// reads after a problem, and a check run afterwards must not replace it.
void startToolLog() {
    qle::DataHome::choose();
    qle::GamePath::logName = L"debug.check.txt";
    qle::wireEngine();
}

} // namespace

QL_EXPORT int checkGameScripts(int jsonLines, QlReportLine report, void* user) {
    startToolLog();
    std::wstring initial;
    std::vector<std::wstring> roots;
    std::wstring waitIcon;
    if (!readScriptSettings(initial, roots, waitIcon)) {
        if (report) report(L"Config/Config.xml:0: error: the game's settings file does not exist", user);
        return -1;
    }
    qle::NovelCommands vocabulary;
    qle::check::ResourceIndex resources;
    const qle::check::ScriptSet scripts = qle::check::readGameScripts();
    int errors = 0;
    if (!scripts.count(initial)) {
        ++errors;
        const std::wstring line =
            L"Config/Config.xml:0: error: the initial script 'Scripts/" + initial + L"' does not exist";
        if (report) report(line.c_str(), user);
    }
    for (const qle::check::Finding& f :
         qle::check::checkConfigFiles(waitIcon, scripts, vocabulary, resources)) {
        if (f.error) ++errors;
        if (report) report(qle::check::formatFinding(f, jsonLines != 0).c_str(), user);
    }
    for (const qle::check::Finding& f :
         qle::check::checkScripts(scripts, initial, roots, vocabulary, resources)) {
        if (f.error) ++errors;
        if (report) report(qle::check::formatFinding(f, jsonLines != 0).c_str(), user);
    }
    return errors;
}

QL_EXPORT int listGameDecoders(QlReportLine report, void* user) {
    startToolLog();
    const std::vector<std::wstring> lines = qle::check::decoderLines();
    for (const std::wstring& line : lines)
        if (report) report(line.c_str(), user);
    return static_cast<int>(lines.size());
}

QL_EXPORT int listGameCommands(QlReportLine report, void* user) {
    qle::DebugLog::keepNoFile(); // a listing writes nothing into the game folder
    startToolLog();
    qle::NovelCommands vocabulary;
    const std::vector<qle::CommandDefinition>& declared = qle::declaredCommands();
    int count = 0;
    for (const qle::CmdHandlers::DispatchRow& row : qle::CmdHandlers::commandTable()) {
        const qle::NovelCommand* c = vocabulary.command(row.command);
        if (!c) continue;
        std::wstring tokens = c->minimum() == -1             ? L"any"
                              : c->maximum() == c->minimum() ? std::to_wstring(c->minimum())
                              : c->maximum() == -1
                                  ? std::to_wstring(c->minimum()) + L"+"
                                  : std::to_wstring(c->minimum()) + L"-" + std::to_wstring(c->maximum());
        std::wstring line = c->name() + L"\t" + tokens + (c->isExact() ? L"" : L"\tprefix");
        if (c->name() != declared[row.command].word)
            line += L"\t(renamed from " + std::wstring(declared[row.command].word) + L")";
        if (report) report(line.c_str(), user);
        ++count;
    }
    // The end of a called script is read by the parser itself, not by a command row; authors write it all
    // the same, and no command file renames it.
    if (report) report(L"script_fin\t1\t(ends a called script; not renamed by the command file)", user);
    return count + 1;
}
