#pragma once
// A small game folder to run scripts in without a window: Config.xml, an optional command file and
// scripts, a novel state with logging on, and the parser stack. The log is read back from debug.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/Games.h"
#include "TestSupport.h"
#include "host/Wiring.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qltest {

class ScriptFixture : public ::testing::Test {
protected:
    // Command file body (inside <ScriptStrings>); empty = no command file entries.
    void makeGame(const std::string& commandFileBody = "") {
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        writeFile(m_dir / "Config/Config.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings InitialScript=\"main.txt\" "
                  "CommandFile=\"commands.xml\" /><GameSettings /></Tessary>\n");
        writeFile(m_dir / "Config/commands.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ScriptStrings>" + commandFileBody +
                      "</ScriptStrings>\n");
        m_cwd = std::make_unique<ScopedCwd>(m_dir.path());
    }

    // Novel state in gameplay (application) or edit mode, then the main parser on text.
    void start(const std::wstring& text, bool gameMode = true, const std::wstring& name = L"main.txt") {
        if (!m_cwd) makeGame();
        qle::startNovelState(gameMode);
        qle::NovelState* vars = qle::currentGame().SysVars();
        vars->loggingEnabled = true;
        vars->gameMode = gameMode;
        qle::currentGame().isApplication = gameMode;
        qle::currentGame().SetParserStack(std::make_unique<qle::NParser>(qle::currentGame(), name, text));
    }

    void script(const std::string& name, const std::string& text) {
        writeFile(m_dir / ("Scripts/" + name), text);
    }

    std::shared_ptr<qle::Parser> main() { return qle::currentGame().MainParser(); }
    std::shared_ptr<qle::Parser> current() { return qle::currentGame().CurParser(); }
    qle::NParser& stack() { return *qle::currentGame().NParser(); }
    qle::NovelState& vars() { return *qle::currentGame().SysVars(); }

    // Ends the log and returns everything it wrote. Call once, at the end of a test.
    std::string log() {
        qle::NHelper::OutputDebugStringN(qle::Severity::info, L"__CLOSE_DEBUG_LOG__");
        return readFile(m_dir / "debug.txt");
    }

    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }

    void TearDown() override {
        qle::platform::setClockForTesting({});
        qle::currentGame().SetParserStack(nullptr);
        qle::currentGame().pNCommands.reset();
        qle::currentGame().ClearNovelStates();
    }

    TempDir m_dir;
    std::unique_ptr<ScopedCwd> m_cwd;
};

} // namespace qltest
