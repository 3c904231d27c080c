#include "services/Pointer.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include "services/Game.h"

namespace qle::pointer {
namespace {
bool g_eventsOnly = false;
unsigned g_generation = 0; // forget() moves it on: every game's pointer is unknown again

// Where the pointer is over one game's window.
struct GamePointer {
    bool known = false;
    unsigned generation = 0;
    sf::Vector2i pixel{-1, -1};
};

GamePointer& pointerOf(Game& game) {
    GamePointer& p = game.part<GamePointer>();
    if (p.generation != g_generation) {
        p = GamePointer();
        p.generation = g_generation;
    }
    return p;
}
} // namespace

sf::Vector2i windowPixel(Game& game) {
    GamePointer& p = pointerOf(game);
    if (!p.known && !g_eventsOnly && game.pRenderWindow) {
        p.pixel = sf::Mouse::getPosition(*game.pRenderWindow);
        p.known = true;
    }
    return p.pixel;
}

void set(Game& game, sf::Vector2i pixel) {
    GamePointer& p = pointerOf(game);
    p.pixel = pixel;
    p.known = true;
}

void forget() {
    ++g_generation;
}

void setEventsOnly(bool on) {
    g_eventsOnly = on;
}

} // namespace qle::pointer
