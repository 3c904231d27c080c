#include "host/Wiring.h"

#include "host/Games.h"

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "entities/Button.h"
#include "entities/AudioOps.h"
#include "entities/SystemEntities.h"
#include "platform/DebugOutput.h"
#include "play/Focus.h"
#include "play/Play.h"
#include "play/Rollback.h"
#include "play/SaveSlots.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/AudioCheck.h"
#include "services/Game.h"
#include "speech/SelfVoicing.h"
#include "support/LogContext.h"

namespace qle {

namespace {
// The log asks these about the current game. They must not log themselves (the log calls them while it
// formats a message).
void installLogContext() {
    LogContext context;
    context.hasNovelState = [] { return currentGame().SysVars() != nullptr; };
    context.loggingEnabled = [] {
        const NovelState* state = currentGame().SysVars();
        return state && state->loggingEnabled;
    };
    context.gameMode = [] {
        const NovelState* state = currentGame().SysVars();
        return state && state->gameMode;
    };
    context.scriptPosition = [](std::wstring& script, int& line) {
        int32_t at = 0;
        if (!currentGame().Lines().position(script, at)) return false;
        line = at;
        return true;
    };
    context.mainParserLine = [] { return static_cast<int>(currentGame().Lines().mainLine()); };
    setLogContext(context);
}
} // namespace

void wireEngine() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    installLogContext();
    // The parser hands each line to the command table; the variables store reads script variables and
    // text-box texts through the commands.
    CmdHandlers::installCommandTable();
    ResourcePool::setContextActivator([] { ActivateRenderWindow(currentGame()); });
    Game::hooks.refreshScene = &play::refreshSceneAt;
    // Buttons open message boxes, switch window modes and run their command lines through the layers above
    // them.
    Game::hooks.messageBox = [](Game& game, MessageBoxKind kind, const std::wstring& button) {
        CmdHandlers::openMessageBox(game, kind, button);
    };
    Game::hooks.setWindowMode = [](Game& game, uint8_t mode) { play::SetWindowMode(game, mode, 0, 0); };
    Game::hooks.runLine = [](Game& game, const std::wstring& line) {
        if (qle::NParser* stack = game.PeekParserStack(); stack && stack->size() > 0)
            stack->back()->RunTriggeredLine(line);
    };
    Game::hooks.stopSceneMusic = &stopMusicEntities;
    Game::hooks.saveSaveData = &play::saveSaveDataInBackground;
    Game::hooks.loadSaveData = &play::loadSaveData;
    Game::hooks.rollback = &play::rollbackPages;
    // Self-voicing reads the caption of each button the keyboard focus moves to.
    play::setFocusObserver(&speech::speakFocusCaption);
}

void startNovelState(bool isApplication) {
    startNovelState(currentGame(), isApplication);
}

void startNovelState(Game& game, bool isApplication) {
    wireEngine();
    platform::debugOutput("SERVICES::INIT NOVEL STATE \n");
    startAudioCheck(); // before any sound is made: without a device the game plays silently
    // The vocabulary comes first: until a novel state exists the log keeps its format texts as they are,
    // and the vocabulary's own start-up lines are written that way.
    game.pNCommands = std::make_unique<NovelCommands>();
    game.InitNovelState(isApplication);
    NovelState& state = *game.SysVars();
    state.typeWords = game.pNCommands->typeWords();
    createSystemEntities(game, state);
    play::forgetPages(game); // a new state: the pages kept were another play's
}

} // namespace qle
