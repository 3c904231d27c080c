// The editor's embedding: a plain X11 child window inside the editor's window, with the render window on it.
#include <SFML/Graphics/RenderWindow.hpp>

#include "host/HostState.h"
#include "host/X11Child.h"
#include "host/Games.h"
#include "services/Game.h"

namespace qle {

namespace {

// Never destroyed: at process exit the display connection goes with the process.
X11Child& editorChild() {
    static X11Child* const child = new X11Child();
    return *child;
}

} // namespace

bool CreateEditorWindow(QlNativeWindow parent, int width, int height) {
    if (!editorChild().create(parent, width, height, L"DLL::CreateRenderWindow")) return false;
    currentGame().pRenderWindow =
        std::make_unique<sf::RenderWindow>(static_cast<sf::WindowHandle>(editorChild().window()));
    currentGame().nativeWindow = editorChild().window();
    return true;
}

void DestroyEditorWindow() {
    editorChild().destroy();
    currentGame().nativeWindow = 0;
}

} // namespace qle
