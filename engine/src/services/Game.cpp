#include "services/Game.h"
#include "services/ReadingView.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <pugixml.hpp>

#include "platform/DebugOutput.h"
#include "resources/ResourcePool.h"
#include "services/ConfigFile.h"
#include "speech/SelfVoicing.h"
#include "support/GamePath.h"
#include "support/FileRead.h"
#include "support/NHelper.h"

namespace qle {

GameHooks Game::hooks;

size_t Game::nextPartId() {
    static size_t next = 0;
    return next++;
}

namespace {
Game* g_keying = nullptr;
} // namespace

Game* keyingGame() {
    return g_keying;
}
void setKeyingGame(Game* game) {
    g_keying = game;
}
KeyingGame::KeyingGame(Game& game) : m_previous(g_keying) {
    g_keying = &game;
}
KeyingGame::~KeyingGame() {
    g_keying = m_previous;
}

namespace {

// Self-voicing's default and voice: only a game (or a player) that sets them changes anything.
void readSelfVoicingSettings(const pugi::xml_node& game) {
    const std::wstring on = configText(game, "selfVoicing");
    if (!on.empty()) speech::setSelfVoicing(on == L"on");
    const std::wstring language = configText(game, "selfVoicingLanguage");
    if (!language.empty()) speech::setDefaultLanguage(NHelper::ws2s(language));
}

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
    // Each page kept costs a few kilobytes; a depth beyond this would only hold memory no reader goes back
    // to.
    constexpr int32_t kMostRollbackPages = 1000;
    if (!game.attribute("rollbackDepth").empty())
        state.rollbackDepth = std::clamp(configInt(game, "rollbackDepth"), 0, kMostRollbackPages);
    readSelfVoicingSettings(game);
    NHelper::OutputDebugStringN(
        Severity::info, L"(Services::InitNovelState) sysWaitInputIcon:%s sysBgmVolume:%i sysTextSpeed:%i \n",
        state.sysWaitInputIcon.c_str(), state.sysBgmVolume, state.sysTextSpeed);
}

void readGlobalVariables(NovelState& state) {
    const std::string path = NHelper::ws2s(GamePath::readable(state.saveFolder + L"global0.xml"));
    pugi::xml_document doc;
    std::string reason;
    if (!loadXmlFile(doc, path, reason)) return;
    // Every GlobalVars element, in order: a file written by an older version may hold more than one, and
    // the later one is the newer.
    for (pugi::xml_node globals = doc.child("GlobalVars"); globals;
         globals = globals.next_sibling("GlobalVars")) {
        for (const pugi::xml_node var : globals.children()) {
            const std::wstring name = configText(var, "var_name");
            // Only global variables live in this file; anything else would set game state from outside.
            if (name.size() >= 2 && name[0] == L'*')
                state.variables[name] = state.globalsInFile[name] = configText(var, "var_val");
        }
    }
}

} // namespace

// A host that exits without DestroyRenderWindow (or an X error that ends the process in the middle of a
// frame) would leave the parser stack, the vocabulary, the states and the window to static destruction:
// their destructors would log into a log that may be gone and free objects the interrupted frame still
// uses. At exit they are left to the operating system instead. Registered after the log exists, so this
// runs before the log is destroyed.
void releaseAtExit(void (*abandon)()) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(abandon);
}

void Game::AbandonAll() {
    (void)m_parserStack.release();
    (void)pNCommands.release();
    // Only live states are abandoned: after a regular shutdown there are none, and nothing is left for a
    // leak checker to report.
    if (!m_NovelStates.empty()) (void)new std::vector<std::shared_ptr<NovelState>>(std::move(m_NovelStates));
    m_NovelStates.clear();
    (void)pRenderTexture.release();
    (void)pRenderWindow.release();
    // The parts stay: the host's games are never destroyed, so nothing frees them at exit either.
}

NovelState* Game::SysVars() {
    return m_NovelStates.empty() ? nullptr : m_NovelStates.back().get();
}
NovelState* Game::FirstNovelState() {
    return m_NovelStates.empty() ? nullptr : m_NovelStates.front().get();
}

Scene& Game::Entities() {
    assert(m_NovelStates.empty() == false);
    return m_NovelStates.back()->entities;
}

void Game::InitNovelState(bool isApp) {
    m_NovelStates.push_back(std::make_shared<NovelState>());
    NovelState& state = *m_NovelStates.back();
    state.gameMode = isApp;

    // Without Config.xml the game settings keep their start values, but the rest of the state is still
    // built, so nothing later finds a half-made state.
    pugi::xml_document config;
    if (LoadConfigFile(config, state.configFolder)) {
        readGameSettings(state, config);
        part<ReadingView>().menuScript = configText(config.child("Tessary").child("Settings"), "MenuScript");
    } else
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"(Services::InitNovelState) WARNING: no Config.xml, game settings keep their defaults \n");
    readGlobalVariables(state);
}

void Game::PushNovelStateCopy() {
    assert(m_NovelStates.empty() == false);
    platform::debugOutput("SERVICES::PUSH NOVEL STATE COPY \n");
    m_NovelStates.push_back(std::make_shared<NovelState>(*m_NovelStates.back()));
}

void Game::RevertNovelState() {
    assert(m_NovelStates.empty() == false);
    platform::debugOutput("SERVICES::REVERT NOVEL STATE \n");
    m_NovelStates.pop_back();
}

void Game::RemoveEntitiesFromLine(int32_t line) {
    NovelState* state = SysVars();
    if (!state) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: (RemoveEntitiesFromLine) no novel state \n");
        return;
    }
    NHelper::forceUSKeyboardLayout();
    if (pRenderWindow) ActivateRenderWindow(*this);
    state->entities.removeFromLine(line);
    state->clearColour.eraseFrom(line);
    state->backlogTextareaName.eraseFrom(line);
    state->curUseTextareaName.eraseFrom(line);

    if (hooks.refreshScene) hooks.refreshScene(*this, line);
    NHelper::restoreKeyboardLayout();
    NHelper::OutputDebugStringN(Severity::info, L"(Services::RemoveEntitiesFromLine) complete. line:%i \n",
                                line);
}

void Game::ClearNovelStates() {
    m_NovelStates.clear();
}
std::vector<std::shared_ptr<NovelState>>& Game::NovelStates() {
    return m_NovelStates;
}

void RemoveEntities(Game& game, bool forgetResources) {
    NovelState* state = game.SysVars();
    if (!state) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING: (RemoveEntities) no novel state \n");
        return;
    }
    NHelper::forceUSKeyboardLayout();
    Scene& scene = state->entities;
    if (Game::hooks.stopSceneMusic) Game::hooks.stopSceneMusic(scene);
    scene.clear();
    if (game.pRenderWindow) ActivateRenderWindow(game);
    NHelper::OutputDebugStringN(
        Severity::info,
        L"[RemoveEntities] entity removal complete. entityLayers[]:%d, entityLines[]:%d, "
        L"m_nameReferences[]:%d, tex-pool:%d, font-pool:%d\n",
        static_cast<int>(scene.layers().size()), static_cast<int>(scene.lineCount()),
        static_cast<int>(scene.namedCount()), static_cast<int>(ResourcePool::texturePoolSize()),
        static_cast<int>(ResourcePool::fontPoolSize()));
    if (forgetResources) {
        ResourcePool::releaseAllResources<Texture>();
        ResourcePool::releaseAllResources<Font>();
    }
    NHelper::restoreKeyboardLayout();
    NHelper::OutputDebugStringN(Severity::info, L"[RemoveEntities] COMPLETE \n");
}

LineContext& Game::Lines() {
    static struct NoParser : LineContext {
        bool hasMainParser() const override { return false; }
        int32_t mainLine() const override { return -1; }
        bool position(std::wstring&, int32_t&) const override { return false; }
        int currentType() const override { return -1; }
        int currentState() const override { return -1; }
        void continueCurrent() override {}
    } none;
    return m_lines ? *m_lines : none;
}

LineContext& Game::ParserLines() {
    if (!m_lines) NHelper::OutputDebugStringN(Severity::warning, L"\nWARNING!!!! NPARSER NULLPTR!!! \n\n");
    return Lines();
}

bool Game::saveSaveData(const std::wstring& stem) {
    if (!hooks.saveSaveData) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING: save slots are not available \n");
        return false;
    }
    return hooks.saveSaveData(*this, stem);
}

bool Game::loadSaveData(const std::wstring& stem) {
    if (!hooks.loadSaveData) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING: save slots are not available \n");
        return false;
    }
    return hooks.loadSaveData(*this, stem);
}

bool Game::rollback(int32_t pages) {
    return hooks.rollback && hooks.rollback(*this, pages);
}

namespace linemap {
bool editMode() {
    const NovelState* state = g_keying ? g_keying->SysVars() : nullptr;
    return state && !state->gameMode;
}
bool hasMainParser() {
    return g_keying && g_keying->Lines().hasMainParser();
}
int32_t mainParserLine() {
    return g_keying ? g_keying->Lines().mainLine() : -1;
}
int32_t gameModeLine() {
    const NovelState* state = g_keying ? g_keying->SysVars() : nullptr;
    return state ? state->gameModeLine : 0;
}
} // namespace linemap

} // namespace qle
