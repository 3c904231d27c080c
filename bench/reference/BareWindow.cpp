// The floor of start-up for any program drawing with the same graphics library and driver, timed by
// bench_frame the way it times qlplay (from the start of the process to the "first frame presented" line
// on standard error), so the engine's own share of its start-up is the difference:
//   bench_reference_bare_window          a window of the tiny game's size, cleared and presented once;
//   bench_reference_bare_window picture  the same, with one picture: a render texture of the window's
//                                        size drawn onto the window, as the engine presents every frame
//                                        (the software renderer compiles its first drawing code then).
// It then waits to be killed, like a game waiting for a click.
#include <unistd.h>

#include <cstring>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>

int main(int argc, char** argv) {
    const bool picture = argc > 1 && std::strcmp(argv[1], "picture") == 0;
    sf::RenderWindow window(sf::VideoMode(800, 600), "Bench", sf::Style::Titlebar | sf::Style::Close);
    sf::RenderTexture scene;
    if (picture && scene.create(800, 600)) {
        scene.clear(sf::Color(40, 60, 120));
        scene.display();
    }
    window.setActive(true);
    window.clear();
    if (picture) window.draw(sf::Sprite(scene.getTexture()), sf::BlendNone);
    window.display();
    static const char line[] = "first frame presented\n";
    if (write(2, line, sizeof line - 1) < 0) return 1;
    for (;;)
        pause();
}
