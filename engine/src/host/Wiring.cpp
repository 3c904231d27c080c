#include "host/Wiring.h"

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
#include "services/Services.h"
#include "speech/SelfVoicing.h"

namespace qle {

void wireEngine() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    installLogContext();
    // The parser hands each line to the command table; the variables store reads script variables and
    // text-box texts through the commands.
    CmdHandlers::installCommandTable();
    ResourcePool::setContextActivator([] { ActivateRenderWindow(); });
    Services::refreshScene = &play::refreshSceneAt;
    // Buttons open message boxes, switch window modes and run their command lines through the layers above
    // them.
    ButtonHooks buttons;
    buttons.messageBox = [](MessageBoxKind kind, const std::wstring& button) {
        CmdHandlers::openMessageBox(kind, button);
    };
    buttons.setWindowMode = [](uint8_t mode) { play::SetWindowMode(mode, 0, 0); };
    buttons.runLine = [](const std::wstring& line) {
        if (qle::NParser* stack = Services::PeekParserStack(); stack && stack->size() > 0)
            stack->back()->RunTriggeredLine(line);
    };
    installButtonHooks(buttons);
    Services::stopSceneMusic = &stopMusicEntities;
    Services::saveSaveData = &play::saveSaveDataInBackground;
    Services::loadSaveData = &play::loadSaveData;
    Services::rollback = &play::rollbackPages;
    // Self-voicing reads the caption of each button the keyboard focus moves to.
    play::setFocusObserver(&speech::speakFocusCaption);
}

void startNovelState(bool isApplication) {
    wireEngine();
    platform::debugOutput("SERVICES::INIT NOVEL STATE \n");
    checkAudioDevice(); // before any sound is made: without a device the game plays silently
    // The vocabulary comes first: until a novel state exists the log keeps its format texts as they are,
    // and the vocabulary's own start-up lines are written that way.
    Services::pNCommands = std::make_unique<NovelCommands>();
    Services::InitNovelState(isApplication);
    NovelState& state = *Services::SysVars();
    state.typeWords = Services::pNCommands->typeWords();
    createSystemEntities(state);
    play::forgetPages(); // a new state: the pages kept were another play's
}

} // namespace qle
