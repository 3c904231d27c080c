// The editor's controls: switching between edit mode and a test play, pushing edited script text, the
// vocabulary, the window's size and the editor overlays. Host user-interface thread, between frames.
#include <SFML/Graphics/RenderWindow.hpp>

#include "host/HostState.h"
#include "play/Play.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "script/Parser.h"
#include "host/Games.h"
#include "services/Game.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace NHelper = qle::NHelper;
using qle::currentGame;
using qle::Game;
using qle::Severity;

namespace {

// A null host string becomes an empty one.
std::wstring text(const wchar_t* s) {
    return s ? std::wstring(s) : std::wstring();
}

// Null when there is no parser stack or it is empty, so callers skip parser work before a script
// is loaded.
std::shared_ptr<qle::Parser> mainParser(Game& game) {
    return game.PeekParserStack() && game.PeekParserStack()->size() > 0 ? game.MainParser() : nullptr;
}

// Records the main parser's line, state and script so that enterEdit can return there. Gameplay
// then runs on a pushed copy of the novel state, which enterEdit drops.
void enterGameplay(Game& game, qle::NovelState& state) {
    if (game.pRenderWindow) game.pRenderWindow->requestFocus();
    if (auto parser = mainParser(game)) {
        state.gameModeLine = parser->readlineno;
        state.gameModeParserState = parser->getState();
        state.gameModeScript = parser->scriptName;
    }
    game.PushNovelStateCopy();
    qle::ReadGameplaySettings();
}

// Undoes enterGameplay by reverting the novel state to the copy below it, then rewinding the main
// parser to the recorded position.
void enterEdit(Game& game) {
    // With one state only there is no copy to drop: dropping it would leave the engine without a state.
    if (game.NovelStates().size() > 1)
        game.RevertNovelState();
    else
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: (setGameMode) no play-through copy to revert \n");
    // Read after the revert, so this is the state that holds the recorded gameplay position.
    qle::NovelState& state = *game.SysVars();
    state.gameMode = false; // the parser below rewinds as edit mode does
    auto parser = mainParser(game);
    if (!parser) return;
    game.NParser()->keepOnlyMainParser();
    // Goes back to the recorded script if the play moved to another one, resets to the line after
    // the recorded one, and restores the parser state.
    if (parser->scriptName != state.gameModeScript) parser->GoToScript(state.gameModeScript, L"");
    parser->ResetToLine(state.gameModeLine + 1);
    parser->setState(state.gameModeParserState);
    // Clears the recorded line once it has been used.
    state.gameModeLine = -1;
}

} // namespace

QL_EXPORT void setGameMode(uint8_t mode) {
    if (qle::WarnWithoutNovelState(L"setGameMode")) return;
    Game& game = currentGame();
    // Any non-zero mode means gameplay.
    const bool gameplay = mode != 0;
    // Only a real change runs the switch: the same mode twice would push a second copy or drop the only
    // state.
    if (game.SysVars()->gameMode == gameplay) {
        NHelper::OutputDebugStringN(Severity::info, L"[DLL::setGameMode] mode %i unchanged \n",
                                    static_cast<int>(mode));
        return;
    }
    // A game running as an application only changes the flag, with no state copy or parser rewind.
    if (!game.isApplication) {
        if (gameplay)
            enterGameplay(game, *game.SysVars());
        else
            enterEdit(game);
    }
    game.SysVars()->gameMode = gameplay;
}

QL_EXPORT void setNovelScriptText(const wchar_t* fileName, const wchar_t* scriptText, int line,
                                  uint8_t resetScript) {
    if (qle::WarnWithoutNovelState(L"setNovelScriptText")) return;
    Game& game = currentGame();
    // The main parser throughout: a called script on top of the stack is dropped below anyway.
    auto parser = mainParser(game);
    if (!parser) return;
    const std::wstring name = text(fileName);
    // Pushing the script and line already being read, without a reset, changes nothing.
    if (name == parser->scriptName && line == parser->readlineno && !resetScript) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[Engine:setNovelScriptText:invalid] filename: %s (same), lineno: %d "
                                    L"(same), resetScript: %s [return] \n",
                                    name.c_str(), line, L"false");
        return;
    }
    // Only -1 or a positive line passes; 0 and any other negative value are rejected.
    if (line != -1 && line <= 0) {
        NHelper::OutputDebugStringN(
            Severity::info, L"[Engine:setNovelScriptText:invalid] Invalid lineno argument: %d [return]\n",
            line);
        return;
    }
    // Called scripts and queued tasks are dropped first, so reading restarts from the main script
    // alone.
    game.NParser()->keepOnlyMainParser();
    game.clearQueuedTasks();
    if (resetScript) {
        NHelper::OutputDebugStringN(
            Severity::info,
            L"[DLL::setNovelScriptText:reset-script] filename:%s, lineno:%d, CurParser.readlineno:%d \n",
            name.c_str(), line, parser->readlineno);
        // When the pushed line is the current line of the same script, only the text from there on
        // is replaced (amend). Otherwise setScriptText is told to reset completely.
        const bool amend = line == parser->readlineno && name == parser->scriptName;
        NHelper::OutputDebugStringN(Severity::info,
                                    amend ? L"[DLL::setNovelScriptText:reset-script] AMEND CURLINE ONWARDS \n"
                                          : L"[DLL::setNovelScriptText:reset-script] COMPLETE RESET \n");
        parser->setScriptText(name, text(scriptText), !amend);
    } else {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[DLL::setNovelScriptText:same-script] filename:%s, lineno:%d \n",
                                    name.c_str(), line);
        // A target before the current line rewinds the parser first. A later line is left to
        // ReadScript.
        if (line != -1 && line < parser->readlineno) {
            NHelper::OutputDebugStringN(Severity::info,
                                        L"[DLL::setNovelScriptText:same-script] destination line:%d < parser "
                                        L"curline:%d. amend entity list\n",
                                        line, parser->readlineno);
            parser->ResetToLine(line);
        }
    }
    parser->ReadScript(line);
}

// Builds a fresh vocabulary and copies its type words into the system variables. Animation
// commands match their type words against that copy.
QL_EXPORT void reloadCommands() {
    Game& game = currentGame();
    game.pNCommands = std::make_unique<qle::NovelCommands>();
    if (qle::NovelState* state = game.SysVars()) state->typeWords = game.pNCommands->typeWords();
}

QL_EXPORT void setEngineResolution(int width, int height) {
    qle::play::SetEngineResolution(currentGame(), width, height);
}

QL_EXPORT void setRenderWindowProportion(float proportion) {
    if (qle::NovelState* state = currentGame().SysVars()) state->windowProportion = proportion;
}

// Stored only once the novel state exists; an earlier call is logged and has no effect.
QL_EXPORT void setTweenAnimationDisplay(uint8_t on) {
    if (!qle::WarnWithoutNovelState(L"setTweenAnimationDisplay"))
        currentGame().SysVars()->tweenAnimationDisplay = on;
}

QL_EXPORT void setPlayMusicDuringEdit(uint8_t on) {
    if (!qle::WarnWithoutNovelState(L"setPlayMusicDuringEdit"))
        currentGame().SysVars()->playMusicDuringEdit = on;
}

QL_EXPORT void setBoundingBoxDisplay(uint8_t on) {
    if (!qle::WarnWithoutNovelState(L"setBoundingBoxDisplay"))
        currentGame().SysVars()->boundingBoxDisplay = on;
}

// Fullscreen, size and colour are the launcher's business; an editor asking gets neutral answers.
QL_EXPORT void setEngineFullscreen() {}
QL_EXPORT bool getEngineFullscreen() {
    return false;
}
QL_EXPORT int getEngineWidth() {
    return 0;
}
QL_EXPORT int getEngineHeight() {
    return 0;
}
QL_EXPORT int getEngineColour() {
    return 0;
}
