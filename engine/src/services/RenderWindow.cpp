// The render window's OpenGL context, which every texture upload, release and draw needs current.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

bool ActivateRenderWindow(Game& game) {
    // A closed window has no context left to activate; retrying would only fill the log.
    if (!game.pRenderWindow || !game.pRenderWindow->isOpen()) return false;
    bool failed = false;
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (game.pRenderWindow->setActive(true)) {
            if (failed) NHelper::OutputDebugStringN(Severity::info, L"\n");
            return true;
        }
        NHelper::OutputDebugStringN(Severity::error, failed ? L"ERROR. ActivateRenderWindow FAILED!!!! \n"
                                                            : L"\nERROR. ActivateRenderWindow FAILED!!!! \n");
        failed = true;
    }
    NHelper::OutputDebugStringN(Severity::info, L"\n");
    return false;
}

} // namespace qle
