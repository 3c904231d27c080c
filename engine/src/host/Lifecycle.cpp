// Lifecycle exports: crash handler, window creation, start-up of the novel state, frames, shutdown and the
// version. Every export is safe to call in any order: before the state exists it logs and does nothing.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>

#include "host/HostState.h"
#include "host/Wiring.h"
#include "platform/CrashHandler.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "play/Replay.h"
#include "play/Play.h"
#include "play/SaveSlots.h"
#include "services/ReadingView.h"
#include "quillane/Engine.h"
#include "resources/NStream.h"
#include "script/NParser.h"
#include "services/ConfigFile.h"
#include "host/Games.h"
#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/DataHome.h"
#include "support/DebugLog.h"
#include "support/GamePath.h"
#include "support/InstanceLock.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

#ifndef GL_SHADING_LANGUAGE_VERSION
#define GL_SHADING_LANGUAGE_VERSION 0x8B8C
#endif

using qle::currentGame;

namespace {

constexpr wchar_t kVersion[] = L"1.0.3";
bool g_crashHandlerInstalled = false;

std::wstring text(const wchar_t* s) {
    return s ? std::wstring(s) : std::wstring();
}

std::wstring glString(GLenum name) {
    const auto* value = reinterpret_cast<const char*>(glGetString(name));
    return qle::NHelper::s2ws(value ? value : "");
}

void logGraphicsContext() {
    const sf::ContextSettings settings = currentGame().pRenderWindow->getSettings();
    const int major = static_cast<int>(settings.majorVersion);
    const int minor = static_cast<int>(settings.minorVersion);
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"\nOpenGL VERSION: %i.%i\n", major, minor);
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"Renderer: %s \n", glString(GL_RENDERER).c_str());
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"GLSL version: %s \n",
                                     glString(GL_SHADING_LANGUAGE_VERSION).c_str());
    qle::NHelper::OutputDebugStringN(
        qle::Severity::info, L"OpenGL depth_bits:%i, stencil_bits:%i, antialiasing_level:%i \n",
        static_cast<int>(settings.depthBits), static_cast<int>(settings.stencilBits),
        static_cast<int>(settings.antialiasingLevel));
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"Max Texture size:%i \n\n",
                                     static_cast<int>(sf::Texture::getMaximumSize()));
    if (major < 2 || (major == 2 && minor == 0))
        qle::NHelper::OutputDebugStringN(qle::Severity::error,
                                         L"\n(InitNovelSettings) ERROR: Quillane requires OpenGL Version 2.1 "
                                         L"and up. Current version: %i.%i. \n",
                                         major, minor);
}

bool createRenderTextureForWindow() {
    qle::Game& game = qle::currentGame();
    qle::ActivateRenderWindow(game);
    const sf::Vector2u size = game.pRenderWindow->getSize();
    game.pRenderTexture = std::make_unique<sf::RenderTexture>();
    if (game.pRenderTexture->create(size.x, size.y, sf::ContextSettings())) return true;
    qle::LogFormatted(qle::Severity::error,
                      L"\n(InitNovelSettings) ERROR: render texture %ix%i not created \n",
                      static_cast<int>(size.x), static_cast<int>(size.y));
    game.pRenderTexture.reset();
    return false;
}

// The X server went away under a playing game: what a clean close would write is written (the read lines
// and global data; a save being written is finished), then the process ends.
void onDisplayLost() {
    qle::Game& game = qle::currentGame();
    qle::play::finishSaving();
    // Written before the replay's end: a replay's data go to its own folder, dropped with it.
    if (game.PeekParserStack())
        if (auto mainParser = game.MainParser()) mainParser->SaveCurReadlineTracker();
    qle::play::replay::finish(); // a recording of a play cut short is what a bug report needs most
    std::fputs("qlplay: the connection to the display was lost; the game's progress was saved\n", stderr);
    qle::DebugLog::logText(
        qle::Severity::warning,
        L"[Display] WARNING: the connection to the display was lost: the player's data was "
        L"saved, the game ends \n");
    qle::DebugLog::flush();
}

// Said once, where the player reads it and where a bug report carries it.
void announceDataHome() {
    const std::string& text = qle::DataHome::announcement();
    if (text.empty()) return;
    std::fprintf(stderr, "qlplay: %s\n", text.c_str());
    qle::DebugLog::logText(qle::Severity::info, L"[DataHome] " + qle::platform::fromUtf8(text) + L" \n");
}

// A process killed while it saved leaves its temporary files beside the player's files; nothing else would
// ever remove them.
void removeStaleTemporaryFiles() {
    size_t removed = 0;
    for (const wchar_t* folder : {L"", L"SaveData/", L"Config/"})
        removed += qle::removeStaleTemporaryFiles(qle::platform::toUtf8(qle::GamePath::writable(folder)));
    if (removed > 0)
        qle::DebugLog::logText(qle::Severity::info,
                               L"[AtomicFile] removed " + std::to_wstring(removed) +
                                   L" temporary file(s) left by a process that ended \n");
}

} // namespace

namespace qle {

void ReadGameplaySettings() {
    NovelState* state = currentGame().SysVars();
    if (!state) return;
    pugi::xml_document config;
    if (!LoadConfigFile(config)) return;
    const pugi::xml_node root = config.child("Tessary");
    state->msgboxScript = configText(root.child("Settings"), "MsgboxScript");
    currentGame().part<ReadingView>().menuScript = configText(root.child("Settings"), "MenuScript");
    state->sysWaitInputIcon = configText(root.child("GameSettings"), "sysWaitInputIcon");
    // The novel state took the depth bounded; said here, where the log is open.
    const pugi::xml_node gameSettings = root.child("GameSettings");
    const int32_t askedDepth = configInt(gameSettings, "rollbackDepth");
    if (!gameSettings.attribute("rollbackDepth").empty() && askedDepth != state->rollbackDepth)
        qle::LogFormatted(
            qle::Severity::warning,
            L"(InitNovelSettings) WARNING: GameSettings rollbackDepth %i is outside 0 to 1000: %i "
            L"is used \n",
            static_cast<int>(askedDepth), static_cast<int>(state->rollbackDepth));
    // The system entities exist from start-up; the backlog is created by the script (backlogConfig), so
    // its absence here is not a fault.
    const Scene& reg = state->entities;
    std::wstring missing;
    if (!reg.pCamera) missing += L" camera";
    if (!reg.pWaitIcon) missing += L" wait-input icon";
    if (!reg.pMouseCursor) missing += L" mouse cursor";
    if (!missing.empty())
        qle::LogFormatted(qle::Severity::warning,
                          L"(InitNovelSettings) WARNING: system entities missing:%s \n", missing.c_str());
}

bool WarnWithoutNovelState(const wchar_t* exportName) {
    if (currentGame().SysVars()) return false;
    qle::LogFormatted(qle::Severity::warning, L"WARNING: (%s) called before the novel state exists \n",
                      exportName);
    return true;
}

} // namespace qle

QL_EXPORT void SetupBugTrapExceptionHandler() {
    qle::wireEngine();
    if (g_crashHandlerInstalled) {
        // The engine starts again in this process (a host reopening a project): the last shutdown closed
        // the log, which now continues in the same debug.txt.
        qle::DebugLog::reopen();
        return;
    }
    qle::DataHome::choose(); // before the first line: debug.txt is one of the player's files
    std::error_code ec;
    const std::filesystem::path log =
        std::filesystem::absolute(qle::platform::toUtf8(qle::GamePath::writable(qle::GamePath::logName)), ec);
    qle::platform::installCrashHandler(log.string());
    g_crashHandlerInstalled = true;
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"SetupBugTrapExceptionHandler COMPLETE. \n\n");
    announceDataHome();
    removeStaleTemporaryFiles();
}

namespace {
// The novel state for the initial script, given as its UTF-8 text (held by the parser as it is).
void initNovelSettings(QlInstance instance, QlNativeWindow parent, const wchar_t* initialScript,
                       std::string script, const wchar_t* usage, uint8_t windowMode) {
    qle::Game& game = qle::currentGame();
    const bool noScript = script.empty();
    if (!game.pRenderWindow) {
        qle::NHelper::OutputDebugStringN(
            qle::Severity::warning,
            L"WARNING: (InitNovelSettings) no render window: call CreateRenderWindow first \n");
        return;
    }
    if (!game.pRenderTexture) createRenderTextureForWindow();
    game.SetParserStack(std::make_unique<qle::NParser>(game, text(initialScript), std::move(script)));
    // An editor that initialises again (a project reopened) replaces the state instead of stacking one.
    if (!game.NovelStates().empty()) game.ClearNovelStates();
    qle::startNovelState(game.isApplication);

    qle::NovelState& state = *game.SysVars();
    state.parentWindow = parent;
    state.instanceHandle = instance;
    state.nativeWindow = game.nativeWindow;
    state.windowMode = windowMode;
    state.windowTitle = game.windowTitle;
    state.loggingEnabled = true;
    state.gameOver = false;
    state.gameMode = game.isApplication;

    logGraphicsContext();
    qle::ReadGameplaySettings();
    if (text(usage) == L"application") {
        // A game whose first script cannot be read would otherwise end at once as if it had been played.
        if (noScript)
            qle::NHelper::OutputDebugStringN(qle::Severity::error,
                                             L"ERROR: (InitNovelSettings) the initial script 'Scripts/%s' is "
                                             L"missing, empty or unreadable \n",
                                             text(initialScript).c_str());
        if (auto parser = game.CurParser()) parser->ReadScript(-1);
    }
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"[DLL::InitNovelSettings] COMPLETE\n");
}
} // namespace

QL_EXPORT QlNativeWindow CreateRenderWindow(QlInstance instance, QlNativeWindow parent, int width, int height,
                                            const wchar_t* title, const wchar_t* initialScript,
                                            const wchar_t* scriptText, const wchar_t* usage,
                                            uint8_t windowMode) {
    qle::Game& game = qle::currentGame();
    SetupBugTrapExceptionHandler();
    // The script is read as UTF-8 and handed on as it is: a long script is held once, undecoded.
    std::string script = qle::platform::toUtf8(text(scriptText));
    if (script.empty())
        qle::NStream::ReadTxtFileUtf8("Scripts/" + qle::NHelper::ws2s(text(initialScript)), script);
    script.resize(std::strlen(script.c_str())); // ends at a NUL, as the text handed on as a C string did
    game.isApplication = text(usage) == L"application";

    if (game.isApplication) {
        qle::play::SetWindowMode(game, windowMode, width, height);
    } else if (!qle::CreateEditorWindow(parent, width, height)) {
        qle::platform::showMessageBox(L"\nERROR creating render window!", L"\nERROR");
        return 0;
    }
    if (!game.pRenderWindow) {
        qle::NHelper::OutputDebugStringN(
            qle::Severity::error,
            L"\n[DLL::CreateRenderWindow] ERROR: the render window could not be created \n");
        return 0;
    }
    game.windowTitle = text(title) + L" -Quillane " + kVersion;
    game.pRenderWindow->setTitle(game.windowTitle);
    if (game.isApplication) {
        qle::platform::setLegacyWindowTitle(game.pRenderWindow->getSystemHandle(),
                                            qle::platform::toUtf8(game.windowTitle));
        qle::platform::watchForDisplayLoss(&onDisplayLost);
    }
    game.pRenderWindow->clear(sf::Color(0, 0, 0, 255));

    qle::LogFormatted(qle::Severity::info, L"\nDLL VERSION: %s\n", kVersion);
    qle::NHelper::OutputDebugStringN(qle::Severity::info, game.isApplication ? L"Engine Usage: application \n"
                                                                             : L"Engine Usage: editor \n");
    if (game.isApplication)
        initNovelSettings(instance, parent, initialScript, std::move(script), usage, windowMode);
    else
        game.pRenderWindow->setActive(false); // the editor initialises when it is ready
    if (game.pRenderWindow) game.pRenderWindow->setKeyRepeatEnabled(false);
    qle::NHelper::OutputDebugStringN(qle::Severity::info, L"[DLL::CreateRenderWindow] COMPLETE\n\n");
    return game.nativeWindow;
}

QL_EXPORT void InitNovelSettings(QlInstance instance, QlNativeWindow parent, const wchar_t* title,
                                 const wchar_t* initialScript, const wchar_t* scriptText,
                                 const wchar_t* usage, uint8_t windowMode) {
    (void)title;
    initNovelSettings(instance, parent, initialScript, qle::platform::toUtf8(text(scriptText)), usage,
                      windowMode);
}

QL_EXPORT void UpdateRenderWindow() {
    qle::Game& game = qle::currentGame();
    if (qle::WarnWithoutNovelState(L"UpdateRenderWindow") || !game.pRenderWindow) return;
    qle::ActivateRenderWindow(game);
    qle::play::UpdateEngine(game, true, true);
}

QL_EXPORT void waitRenderWindowEvents(int maxMs) {
    qle::Game& game = qle::currentGame();
    if (!game.SysVars() || !game.pRenderWindow) return;
    qle::play::waitForWindowEvents(game, maxMs);
}

QL_EXPORT void DestroyRenderWindow() {
    qle::Game& game = qle::currentGame();
    qle::play::CloseEngine(game);
    qle::DestroyEditorWindow();
}

QL_EXPORT int claimGameData(uint8_t allowSecond) {
    qle::DataHome::choose();
    return qle::InstanceLock::claim(allowSecond != 0);
}

QL_EXPORT bool getGameOver() {
    qle::Game& game = qle::currentGame();
    const qle::NovelState* state = game.SysVars();
    const bool windowOpen = game.pRenderWindow && game.pRenderWindow->isOpen();
    if (!state) {
        qle::WarnWithoutNovelState(L"getGameOver");
        // A launcher whose engine could not start must leave its frame loop.
        return game.isApplication;
    }
    if (game.isApplication && !windowOpen) return true;
    return state->gameOver;
}

QL_EXPORT void setGameOver() {}

QL_EXPORT bool isEngineFunctional() {
    return currentGame().SysVars() != nullptr;
}

QL_EXPORT const wchar_t* getDLLVersion() {
    return kVersion;
}

QL_EXPORT int fillDLLVersion(wchar_t* buffer) {
    if (!buffer) {
        qle::NHelper::OutputDebugStringN(qle::Severity::warning, L"WARNING: (fillDLLVersion) null buffer \n");
        return 0;
    }
    const size_t length = std::wcslen(kVersion);
    std::wmemcpy(buffer, kVersion, length + 1);
    return static_cast<int>(length);
}
