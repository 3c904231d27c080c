#pragma once
// One game being played: its novel states (the current one last), its render window and scene texture, its
// command vocabulary, its parser stack (where the script stands), its main-thread task queue and the frame
// loop's state. Everything that acts on a game is handed it: commands through their context, entities
// through the game that made them (NEntity::game), the frame and the input as a parameter. The host owns the
// games and is the only room that knows which one is current. No game state is static (only the hook table,
// the wiring that is the same for every game), so two games can run side by side. Main thread only, except
// PostTask, which any thread may call.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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

class Game;
class NovelCommands;
class NParser;
class Parser;

// What a game asks of the layers above the services (installed by the host's wiring, the same for every
// game). A null entry is not available; callers say so in the log.
struct GameHooks {
    // One engine update without drawing after RemoveEntitiesFromLine trimmed the scene, so the remaining
    // entities trim their histories to the line.
    void (*refreshScene)(Game& game, int32_t line) = nullptr;
    // Stops the background music's stream before the scene is removed (entities may be shared with the
    // editor's saved novel state, so dropping them does not stop it).
    void (*stopSceneMusic)(Scene& scene) = nullptr;
    // Save slots (stem relative to the game folder, without extension): the save needs the frame for its
    // screenshot and the load rebuilds every layer.
    bool (*saveSaveData)(Game& game, const std::wstring& stem) = nullptr;
    bool (*loadSaveData)(Game& game, const std::wstring& stem) = nullptr;
    // Steps back the given number of pages, scene and all; false when it did not.
    bool (*rollback)(Game& game, int32_t pages) = nullptr;
    // What buttons do above the entities: open the message-box script asking kind's question (button names
    // the save-slot button asking), switch the window mode keeping the view's size, run a triggered line on
    // the current parser.
    void (*messageBox)(Game& game, MessageBoxKind kind, const std::wstring& button) = nullptr;
    void (*setWindowMode)(Game& game, uint8_t mode) = nullptr;
    void (*runLine)(Game& game, const std::wstring& line) = nullptr;
};

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::unique_ptr<sf::RenderWindow> pRenderWindow;
    std::unique_ptr<sf::RenderTexture> pRenderTexture;
    std::unique_ptr<NovelCommands> pNCommands;
    bool isApplication = false; // played by a launcher, not inside the editor
    unsigned long nativeWindow = 0;
    std::wstring windowTitle;

    static GameHooks hooks;

    // Current novel state, or null before InitNovelState.
    NovelState* SysVars();
    NovelState* FirstNovelState();
    Scene& Entities(); // the current state's scene; asserts a novel state exists

    // Parser stack; null (with a warning) when it does not exist.
    qle::NParser* NParser();
    std::shared_ptr<Parser> CurParser();
    std::shared_ptr<Parser> MainParser();
    void SetParserStack(std::unique_ptr<qle::NParser> stack);
    // The parser stack without the missing-stack warning, for code that runs inside the log itself.
    qle::NParser* PeekParserStack();

    // Where the running script stands (the parser stack once it exists).
    LineContext& Lines();
    // The same, with the missing-stack warning of NParser() when there is no parser stack.
    LineContext& ParserLines();

    // Pushes the first novel state and reads the game settings and global variables into it (the start-up
    // sequence, startNovelState, also builds the vocabulary and the system entities).
    void InitNovelState(bool isApplication);
    void PushNovelStateCopy();
    void RevertNovelState();
    // The editor moved back to line: the scene drops the entities of line and later lines, the line-kept
    // values are cut there, and the scene is refreshed to the line.
    void RemoveEntitiesFromLine(int32_t line);

    // Drops every novel state (engine shutdown and tests).
    void ClearNovelStates();
    std::vector<std::shared_ptr<NovelState>>& NovelStates();

    // Process exit without shutdown: every object of the game is left to the operating system, unfreed.
    void AbandonAll();

    // Save slots and rollback through the hooks; false (logged) when they are not installed.
    bool saveSaveData(const std::wstring& stem);
    bool loadSaveData(const std::wstring& stem);
    bool rollback(int32_t pages);

    // Queues work for the main thread; it runs at the task step of this game's current or next frame.
    void PostTask(std::function<void()> task);
    // Runs every queued task now, including tasks they post (the frame's task step; tests call it directly).
    void runQueuedTasks();
    // Drops queued tasks (engine shutdown).
    void clearQueuedTasks();

    // This game's part of type T of the layers above (the frame loop's state, the pages kept for rolling
    // back, the focus ring...): made on first use, dropped with the game. T is a type the using file
    // declares.
    template <class T> T& part();

private:
    std::unique_ptr<qle::NParser> m_parserStack;
    LineContext* m_lines = nullptr;
    std::vector<std::shared_ptr<NovelState>> m_NovelStates;
    std::mutex m_taskMutex;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::shared_ptr<void>> m_parts;
    static size_t nextPartId();
};

template <class T> T& Game::part() {
    static const size_t id = nextPartId(); // one slot per part type, the same in every game
    if (id >= m_parts.size()) m_parts.resize(id + 1);
    if (!m_parts[id]) m_parts[id] = std::make_shared<T>();
    return *static_cast<T*>(m_parts[id].get());
}

// The game whose lines key LineMap histories while it runs (an edit-mode value is kept under its main
// parser's line). Each entry that acts on a game makes it the keying game for its duration.
// The host sets it to its current game; KeyingGame sets it for a scope (the frame of one of two games).
Game* keyingGame();
void setKeyingGame(Game* game);
class KeyingGame {
public:
    explicit KeyingGame(Game& game);
    ~KeyingGame();
    KeyingGame(const KeyingGame&) = delete;
    KeyingGame& operator=(const KeyingGame&) = delete;

private:
    Game* m_previous;
};

// Empties the current state's scene (its music stopped first) and forgets the pooled textures and fonts
// (unless forgetResources is false: a scene rebuilt at once with the same pictures keeps them loaded).
void RemoveEntities(Game& game, bool forgetResources = true);

// Makes the game window's OpenGL context current, retrying a failed activation up to ten times.
bool ActivateRenderWindow(Game& game);

// At process exit, abandons a game's objects when the host did not shut the engine down.
void releaseAtExit(void (*abandon)());

} // namespace qle
