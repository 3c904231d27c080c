// The particle tool's preview: a small window of its own with one emitter outside any scene. Beside an
// editor's game window the preview draws to its own window, uses the game's vocabulary and state and tears
// down only itself; alone it owns the engine's window, vocabulary and state like a game window does.
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <memory>

#include "entities/Particle.h"
#include "host/Wiring.h"
#include "host/X11Child.h"
#include "platform/MessageBox.h"
#include "play/Play.h"
#include "quillane/Engine.h"
#include "script/NovelCommands.h"
#include "host/Games.h"
#include "services/Game.h"
#include "support/NHelper.h"

using qle::currentGame;

namespace {

// Holds at most one preview at a time, kept in preview(). ownsEngine decides which window window()
// gives back. The emitter stays null until SetParticleInfo makes one, and
// UpdateRenderWindow_ParticleSys skips drawing it until then.
struct ParticlePreview {
    qle::X11Child child;
    std::unique_ptr<sf::RenderWindow> ownWindow; // beside a game window
    bool ownsEngine = false;                     // alone: the engine's window is the preview's
    std::unique_ptr<qle::NParticle> emitter;

    // When the preview owns the engine this is the game's render window, otherwise ownWindow. It
    // can be null, and every caller checks for that.
    sf::RenderWindow* window() const {
        return ownsEngine ? currentGame().pRenderWindow.get() : ownWindow.get();
    }
};

// The holder is allocated on the first call and never freed. It is filled by
// CreateRenderWindow_ParticleSys and emptied by DestroyRenderWindow_ParticleSys.
std::unique_ptr<ParticlePreview>& preview() {
    static auto* const instance = new std::unique_ptr<ParticlePreview>();
    return *instance;
}

// A fixed green circle, radius 50 with 30 points, at the window's origin. It is drawn each frame
// beneath the emitter.
void drawMarker(sf::RenderWindow& window) {
    sf::CircleShape marker(50.f, 30);
    marker.setFillColor(sf::Color(100, 250, 50, 255));
    window.draw(marker);
}

} // namespace

QL_EXPORT QlNativeWindow CreateRenderWindow_ParticleSys(QlInstance, QlNativeWindow parent, int width,
                                                        int height) {
    qle::wireEngine();
    // Any earlier preview is torn down first, so calling create twice replaces the preview instead
    // of leaving two.
    DestroyRenderWindow_ParticleSys();
    auto made = std::make_unique<ParticlePreview>();
    // If the child window fails, the call returns before the game is touched, and no preview is
    // stored.
    if (!made->child.create(parent, width, height, L"DLL::CreateRenderWindow_ParticleSys")) {
        qle::platform::showMessageBox(L"\nERROR creating render window!", L"\nERROR");
        return 0;
    }
    const auto handle = static_cast<sf::WindowHandle>(made->child.window());
    qle::Game& game = qle::currentGame();
    // The choice follows whether a game window already exists. With none, the preview builds the
    // engine's window, vocabulary and a novel state that is not a game. Otherwise it only makes a
    // window of its own.
    made->ownsEngine = !game.pRenderWindow;
    if (made->ownsEngine) {
        game.pRenderWindow = std::make_unique<sf::RenderWindow>(handle);
        game.pNCommands = std::make_unique<qle::NovelCommands>();
        game.InitNovelState(false);
        game.SysVars()->gameMode = false;
    } else {
        made->ownWindow = std::make_unique<sf::RenderWindow>(handle);
    }
    made->window()->clear(sf::Color(0, 0, 0, 255));
    // The context is left inactive here and made current by each update or SetParticleInfo.
    made->window()->setActive(false);
    preview() = std::move(made);
    return preview()->child.window();
}

QL_EXPORT void UpdateRenderWindow_ParticleSys() {
    ParticlePreview* p = preview().get();
    sf::RenderWindow* window = p ? p->window() : nullptr;
    if (!window || !window->isOpen()) return;
    // Made current before drawing, because the game's window may hold the context since the last
    // frame.
    window->setActive(true);
    window->clear(sf::Color(0, 0, 0, 255));
    drawMarker(*window);
    sf::Event event;
    // Events are drained and dropped so the window keeps responding. Closing is not handled here.
    while (window->pollEvent(event)) {
    }
    if (p->emitter) {
        p->emitter->Update();
        p->emitter->Draw(*window, -1);
    }
    window->display();
    // The game window's frame expects its own context current.
    if (!p->ownsEngine) qle::ActivateRenderWindow(currentGame());
}

QL_EXPORT void DestroyRenderWindow_ParticleSys() {
    qle::Game& game = qle::currentGame();
    // The preview is moved out of its slot first, so preview() is already empty while teardown
    // runs.
    std::unique_ptr<ParticlePreview> p = std::move(preview());
    if (!p) return;
    p->emitter.reset();
    // An owning preview closes the whole engine it created. Otherwise only its own window goes,
    // and the game's context is made current again.
    if (p->ownsEngine) {
        qle::play::CloseEngine(game);
    } else {
        p->ownWindow->close();
        p->ownWindow.reset();
        qle::ActivateRenderWindow(game);
    }
    // The child window is destroyed last, after the SFML window built on its handle is gone.
    p->child.destroy();
}

QL_EXPORT void SetParticleInfo(const wchar_t* image, int count, int reserved, int lifeMin, int lifeMax,
                               int centreX, int centreY, int spreadX, int spreadY, int extraX, int extraY) {
    ParticlePreview* p = preview().get();
    if (!p) {
        qle::NHelper::OutputDebugStringN(qle::Severity::warning,
                                         L"WARNING: (SetParticleInfo) no particle window \n");
        return;
    }
    // The preview's context is made current so the emitter's texture is loaded while it is active.
    if (p->window()) p->window()->setActive(true);
    // Each call builds a new emitter, so earlier settings do not carry over.
    p->emitter = std::make_unique<qle::NParticle>(currentGame(), L"", 0);
    p->emitter->loadParticleTexture(image ? image : L"");
    p->emitter->setParticleInfo(count, reserved, lifeMin, lifeMax, {centreX, centreY}, {spreadX, spreadY},
                                {extraX, extraY});
}
