#pragma once
// The engine's static service registry: the render window and texture, the command vocabulary, the parser
// stack and the sequence of novel states, the main-thread task queue and the render window's context.
// Main thread only, except PostTask, which any thread may call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics/Rect.hpp>

#include "services/LineContext.h"
#include "services/NovelState.h"

namespace sf {
class RenderWindow;
class RenderTexture;
class RenderTarget;
class Event;
} // namespace sf

namespace qle {

class NovelCommands;
class NParser;
class Parser;

class Services {
public:
    static std::unique_ptr<sf::RenderWindow> pRenderWindow;
    static std::unique_ptr<sf::RenderTexture> pRenderTexture;
    static std::unique_ptr<NovelCommands> pNCommands;
    static std::wstring& pathPrefix; // "" or "../" when the current directory contains "Dlls" (GamePath)
    static bool isApplication;
    static unsigned long nativeWindow;
    static std::wstring windowTitle;

    // Current novel state, or null before InitNovelState.
    static NovelState* SysVars();
    static NovelState* FirstNovelState();
    static Scene& Entities(); // the current state's scene; asserts a novel state exists

    // Parser stack; null (with a warning) when it does not exist.
    static qle::NParser* NParser();
    static std::shared_ptr<Parser> CurParser();
    static std::shared_ptr<Parser> MainParser();
    static void SetParserStack(std::unique_ptr<qle::NParser> stack);
    // The parser stack without the missing-stack warning, for code that runs inside the log itself.
    static qle::NParser* PeekParserStack();

    // Where the running script stands (the parser stack once it exists).
    static LineContext& Lines();
    // The same, with the missing-stack warning of NParser() when there is no parser stack.
    static LineContext& ParserLines();

    // Pushes the first novel state and reads the game settings and global variables into it (the start-up
    // sequence, startNovelState, also builds the vocabulary and the system entities).
    static void InitNovelState(bool isApplication);
    static void PushNovelStateCopy();
    static void RevertNovelState();
    // The editor moved back to line: the scene drops the entities of line and later lines, the line-kept
    // values are cut there, and the scene is refreshed to the line.
    static void RemoveEntitiesFromLine(int32_t line);

    // Drops every novel state (engine shutdown and tests).
    static void ClearNovelStates();
    static std::vector<std::shared_ptr<NovelState>>& NovelStates();

    // Process exit without shutdown: every engine object is left to the operating system, unfreed.
    static void AbandonAll();

    // Queues work for the main thread; it runs at the task step of the current or next frame.
    static void PostTask(std::function<void()> task);

    // Runs after RemoveEntitiesFromLine has trimmed the scene: one engine update without drawing, so the
    // remaining entities trim their histories to the line (the wiring installs the frame's update).
    static void (*refreshScene)(int32_t line);
    // Stops the background music's stream before the scene is removed (installed by wireEngine; entities
    // may be shared with the editor's saved novel state, so dropping them does not stop it).
    static void (*stopSceneMusic)(Scene& scene);
    // Save slots (stem relative to the game folder, without extension), installed by wireEngine: the save
    // needs the frame for its screenshot and the load rebuilds every layer. Null: not available (logged).
    static bool (*saveSaveData)(const std::wstring& stem);
    static bool (*loadSaveData)(const std::wstring& stem);
    // Steps back the given number of pages, scene and all (installed by wireEngine); false when it did not.
    static bool (*rollback)(int32_t pages);

private:
    static std::unique_ptr<qle::NParser> s_parserStack;
    static LineContext* s_lines;
    static std::vector<std::shared_ptr<NovelState>> m_NovelStates;
};

// Empties the current state's scene (its music stopped first) and forgets the pooled textures and fonts
// (unless forgetResources is false: a scene rebuilt at once with the same pictures keeps them loaded).
void RemoveEntities(bool forgetResources = true);

// Makes the window's OpenGL context current, retrying a failed activation up to ten times.
bool ActivateRenderWindow();

// Runs every queued task now, including tasks they post (the frame's task step; tests call it directly).
void runQueuedTasks();
// Drops queued tasks (engine shutdown).
void clearQueuedTasks();
// At process exit, abandons the engine's objects when the host did not shut the engine down.
void releaseAtExit();
// Gives the debug log its view of the running game (novel state, game mode, script position).
void installLogContext();

} // namespace qle
