#include "host/Games.h"

namespace qle {

namespace {
Game* g_first = nullptr; // made on first use, left to the operating system at exit
Game* g_current = nullptr;

// A host that exits without DestroyRenderWindow leaves the games to the operating system (see
// releaseAtExit).
void abandonGames() {
    if (g_current && g_current != g_first) g_current->AbandonAll();
    if (g_first) g_first->AbandonAll();
}
} // namespace

Game& currentGame() {
    if (!g_current) {
        if (!g_first) {
            g_first = new Game();
            releaseAtExit(&abandonGames);
        }
        g_current = g_first;
        setKeyingGame(g_current);
    }
    return *g_current;
}

void setCurrentGame(Game& game) {
    g_current = &game;
    setKeyingGame(&game);
}

void restoreFirstGame() {
    g_current = nullptr;
    (void)currentGame();
}

} // namespace qle
