#include "services/Pointer.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include <SFML/Window/Window.hpp>

namespace qle::pointer {
namespace {
bool g_known = false;
bool g_eventsOnly = false;
sf::Vector2i g_pixel{-1, -1};
} // namespace

sf::Vector2i windowPixel(const sf::Window* window) {
    if (!g_known && !g_eventsOnly && window) {
        g_pixel = sf::Mouse::getPosition(*window);
        g_known = true;
    }
    return g_pixel;
}

void set(sf::Vector2i pixel) {
    g_pixel = pixel;
    g_known = true;
}

void forget() {
    g_known = false;
    g_pixel = {-1, -1};
}

void setEventsOnly(bool on) {
    g_eventsOnly = on;
}

} // namespace qle::pointer
