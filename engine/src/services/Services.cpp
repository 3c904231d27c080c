#include "services/Services.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <pugixml.hpp>

#include "commands/CommandTable.h"
#include "entities/SystemEntities.h"
#include "platform/DebugOutput.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/ConfigFile.h"
#include "support/LogContext.h"
#include "support/NHelper.h"

namespace qle {

std::unique_ptr<sf::RenderWindow> Services::pRenderWindow;
std::unique_ptr<sf::RenderTexture> Services::pRenderTexture;
std::unique_ptr<NovelCommands> Services::pNCommands;
std::wstring Services::pathPrefix;
bool Services::isApplication = false;
unsigned long Services::nativeWindow = 0;
std::wstring Services::windowTitle;
std::unique_ptr<NParser> Services::s_parserStack;
std::vector<std::shared_ptr<NovelState>> Services::m_NovelStates;

// The script words for entity types come from the command vocabulary, which exists before any state.
NovelState::NovelState() {
    if (!Services::pNCommands) return;
    NovelCommands& words = *Services::pNCommands;
    typeWords = {{1, words.getScriptString(L"Types_all")},
                 {3, words.getScriptString(L"Types_bg")},
                 {2, words.getScriptString(L"Types_cg")},
                 {4, words.getScriptString(L"Types_textbox")},
                 {5, L"button"},
                 {11, words.getScriptString(L"Types_sysButton")},
                 {16, words.getScriptString(L"Types_bgm")},
                 {6, words.getScriptString(L"Types_sfx")},
                 {7, words.getScriptString(L"Types_voice")},
                 {14, words.getScriptString(L"Types_backlog")},
                 {13, words.getScriptString(L"Types_camera")}};
}

namespace {

// The log asks these about the running game. They must not log themselves (the log calls them while it
// formats a message), hence the quiet parser-stack access.
Parser* topParser() {
    qle::NParser* stack = Services::PeekParserStack();
    return stack && !stack->m_parserDeque.empty() ? stack->m_parserDeque.back().get() : nullptr;
}
Parser* bottomParser() {
    qle::NParser* stack = Services::PeekParserStack();
    return stack && !stack->m_parserDeque.empty() ? stack->m_parserDeque.front().get() : nullptr;
}

void installLogContext() {
    LogContext context;
    context.hasNovelState = [] { return Services::SysVars() != nullptr; };
    context.loggingEnabled = [] {
        const NovelState* state = Services::SysVars();
        return state && state->loggingEnabled;
    };
    context.gameMode = [] {
        const NovelState* state = Services::SysVars();
        return state && state->gameMode;
    };
    context.scriptPosition = [](std::wstring& script, int& line) {
        const Parser* parser = topParser();
        if (!parser) return false;
        script = parser->scriptName;
        line = parser->readlineno;
        return true;
    };
    context.mainParserLine = [] {
        const Parser* parser = bottomParser();
        return parser ? parser->readlineno : -1;
    };
    setLogContext(context);
}

// Installed before any engine code can log.
const bool g_logContextInstalled = (installLogContext(), true);

void readGameSettings(NovelState& state, const pugi::xml_document& config) {
    const pugi::xml_node root = config.child("Tessary");
    const pugi::xml_node settings = root.child("Settings");
    const pugi::xml_node game = root.child("GameSettings");
    state.msgboxScript = configText(settings, "MsgboxScript");
    state.sysWaitInputIcon = configText(game, "sysWaitInputIcon");
    state.sysMasterVolume = configInt(game, "sysMasterVolume");
    state.sysBgmVolume = configInt(game, "sysBgmVolume");
    state.sysSfxVolume = configInt(game, "sysSfxVolume");
    state.sysVoiceVolume = configInt(game, "sysVoiceVolume");
    state.sysTextSpeed = configInt(game, "sysTextSpeed");
    state.sysAutoSpeed = configInt(game, "sysAutoSpeed");
    state.sysAutoWait = configInt(game, "sysAutoWait");
    state.sysTextSkipMethod = configInt(game, "sysTextSkipMethod");
    NHelper::OutputDebugStringN(
        L"(Services::InitNovelState) sysWaitInputIcon:%s sysBgmVolume:%i sysTextSpeed:%i \n",
        state.sysWaitInputIcon.c_str(), state.sysBgmVolume, state.sysTextSpeed);
}

void readGlobalVariables(NovelState& state) {
    const std::string path = NHelper::ws2s(Services::pathPrefix + state.saveFolder + L"global0.xml");
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return;
    for (const pugi::xml_node var : doc.child("GlobalVars").children()) {
        state.variables[configText(var, "var_name")] = configText(var, "var_val");
    }
}

} // namespace

// A host that exits without DestroyRenderWindow (or an X error that ends the process in the middle of a
// frame) would leave the parser stack, the vocabulary, the states and the window to static destruction:
// their destructors would log into a log that may be gone and free objects the interrupted frame still
// uses. At exit they are left to the operating system instead. Registered after the log exists, so this
// runs before the log and the registry are destroyed.
void releaseAtExit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(Services::AbandonAll);
}

void Services::AbandonAll() {
    (void)s_parserStack.release();
    (void)pNCommands.release();
    (void)new std::vector<std::shared_ptr<NovelState>>(std::move(m_NovelStates));
    m_NovelStates.clear();
    (void)pRenderTexture.release();
    (void)pRenderWindow.release();
}

NovelState* Services::SysVars() {
    return m_NovelStates.empty() ? nullptr : m_NovelStates.back().get();
}
NovelState* Services::FirstNovelState() {
    return m_NovelStates.empty() ? nullptr : m_NovelStates.front().get();
}

qle::Entities& Services::Entities() {
    assert(m_NovelStates.empty() == false);
    return m_NovelStates.back()->entities;
}

qle::NParser* Services::NParser() {
    if (!s_parserStack) NHelper::OutputDebugStringN(L"\nWARNING!!!! NPARSER NULLPTR!!! \n\n");
    return s_parserStack.get();
}

qle::NParser* Services::PeekParserStack() {
    return s_parserStack.get();
}

std::shared_ptr<Parser> Services::CurParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.back();
}

std::shared_ptr<Parser> Services::MainParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.front();
}

void Services::SetParserStack(std::unique_ptr<qle::NParser> stack) {
    s_parserStack = std::move(stack);
}

void Services::InitNovelState(bool isApp) {
    (void)g_logContextInstalled;
    platform::debugOutput("SERVICES::INIT NOVEL STATE \n");
    pNCommands = std::make_unique<NovelCommands>();
    // Start-up wiring: hands the command table to the parser and the variable sources to the store.
    CmdHandlers::installCommandTable();
    m_NovelStates.push_back(std::make_shared<NovelState>());
    NovelState& state = *m_NovelStates.back();
    state.gameMode = isApp;

    // Without Config.xml the game settings keep their start values, but the rest of the state is still
    // built, so nothing later finds a half-made state.
    pugi::xml_document config;
    if (LoadConfigFile(config))
        readGameSettings(state, config);
    else
        NHelper::OutputDebugStringN(
            L"(Services::InitNovelState) WARNING: no Config.xml, game settings keep their defaults \n");
    readGlobalVariables(state);
    createSystemEntities(state);
    // The backlog joins once it exists. The state is still quiet (loggingEnabled is false until start-up
    // finishes), so start-up reports its absence.
    releaseAtExit();
}

void Services::PushNovelStateCopy() {
    assert(m_NovelStates.empty() == false);
    platform::debugOutput("SERVICES::PUSH NOVEL STATE COPY \n");
    m_NovelStates.push_back(std::make_shared<NovelState>(*m_NovelStates.back()));
}

void Services::RevertNovelState() {
    assert(m_NovelStates.empty() == false);
    platform::debugOutput("SERVICES::REVERT NOVEL STATE \n");
    m_NovelStates.pop_back();
}

void Services::RemoveEntitiesFromLine(int32_t line) {
    NovelState* state = SysVars();
    if (!state) {
        NHelper::OutputDebugStringN(L"WARNING: (RemoveEntitiesFromLine) no novel state \n");
        return;
    }
    NHelper::forceUSKeyboardLayout();
    if (pRenderWindow) ActivateRenderWindow();
    qle::Entities& reg = state->entities;
    std::vector<EntityPtr> removed;
    for (auto it = reg.entityLines.lower_bound(line); it != reg.entityLines.end(); ++it) {
        for (const EntityPtr& entity : it->second) {
            removed.push_back(entity);
            for (auto& layer : reg.entityLayers) {
                auto& seq = layer.second;
                seq.erase(std::remove(seq.begin(), seq.end(), entity), seq.end());
            }
            for (auto ref = reg.m_nameReferences.begin(); ref != reg.m_nameReferences.end();) {
                ref = ref->second == entity ? reg.m_nameReferences.erase(ref) : std::next(ref);
            }
        }
    }
    reg.entityLines.erase(reg.entityLines.lower_bound(line), reg.entityLines.end());
    // Buttons and trackbars created on the removed lines leave the input list too.
    auto& inputs = reg.inputEntities;
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [&](const EntityPtr& e) {
                                    return std::find(removed.begin(), removed.end(), e) != removed.end();
                                }),
                 inputs.end());

    state->clearColour.eraseFrom(line);
    state->backlogTextareaName.eraseFrom(line);
    state->curUseTextareaName.eraseFrom(line);

    if (auto mainParser = PeekParserStack() ? MainParser() : nullptr) {
        mainParser->readlineno = line - 1;
        UpdateEngine(false, false);
        mainParser->readlineno = line;
    }
    NHelper::restoreKeyboardLayout();
    NHelper::OutputDebugStringN(L"(Services::RemoveEntitiesFromLine) complete. line:%i \n", line);
}

void Services::ClearNovelStates() {
    m_NovelStates.clear();
}
std::vector<std::shared_ptr<NovelState>>& Services::NovelStates() {
    return m_NovelStates;
}

void RemoveEntities() {
    NovelState* state = Services::SysVars();
    if (!state) {
        NHelper::OutputDebugStringN(L"WARNING: (RemoveEntities) no novel state \n");
        return;
    }
    NHelper::forceUSKeyboardLayout();
    qle::Entities& reg = state->entities;
    reg.entityLayers.clear();
    reg.entityLines.clear();
    reg.inputEntities.clear();
    if (Services::pRenderWindow) ActivateRenderWindow();
    reg.m_nameReferences.clear();
    NHelper::OutputDebugStringN(
        L"[RemoveEntities] entity removal complete. entityLayers[]:%d, entityLines[]:%d, "
        L"m_nameReferences[]:%d, tex-pool:%d, font-pool:%d\n",
        static_cast<int>(reg.entityLayers.size()), static_cast<int>(reg.entityLines.size()),
        static_cast<int>(reg.m_nameReferences.size()), static_cast<int>(ResourcePool::texturePoolSize()),
        static_cast<int>(ResourcePool::fontPoolSize()));
    ResourcePool::releaseAllResources<Texture>();
    ResourcePool::releaseAllResources<Font>();
    NHelper::restoreKeyboardLayout();
    NHelper::OutputDebugStringN(L"[RemoveEntities] COMPLETE \n");
}

namespace linemap {
bool editMode() {
    const NovelState* state = Services::SysVars();
    return state && !state->gameMode;
}
bool hasMainParser() {
    return bottomParser() != nullptr;
}
int32_t mainParserLine() {
    const Parser* parser = bottomParser();
    return parser ? parser->readlineno : -1;
}
int32_t gameModeLine() {
    const NovelState* state = Services::SysVars();
    return state ? state->gameModeLine : 0;
}
} // namespace linemap

} // namespace qle
