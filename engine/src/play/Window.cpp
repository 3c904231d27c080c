// The render window: window modes, the letterbox view, context activation, resolution changes and shutdown.
#include <algorithm>
#include <chrono>
#include <thread>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>

#include "play/Focus.h"
#include "play/MaskTransition.h"
#include "play/Play.h"
#include "play/SaveSlots.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "speech/SelfVoicing.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// X11 refuses larger windows with an error that ends the process; no game needs more.
constexpr int kMaxWindowSide = 16384;
constexpr float kJoystickThreshold = 5.f;

// The desktop through the engine's own X connection: asking the graphics library would make it connect
// and disconnect once more before the window exists.
sf::VideoMode desktopMode() {
    unsigned width = 0, height = 0, depth = 0;
    if (platform::desktopSize(width, height, depth)) return sf::VideoMode(width, height, depth);
    return sf::VideoMode::getDesktopMode();
}

// A window in the screen's own colour depth: the graphics library asks for 32 bits by default, and an X
// server whose screen has 16 refuses that window with an error that ends the process.
sf::VideoMode windowMode(unsigned width, unsigned height) {
    return sf::VideoMode(width, height, desktopMode().bitsPerPixel);
}

// When the last window went away only now, the library's next connection could be refused (see
// displayAvailable): give the X server a moment.
struct WindowClosedAtPart {
    int64_t value = -1;
};
int64_t& windowClosedAtOf(Game& game) {
    return game.part<WindowClosedAtPart>().value;
}
void settleAfterClose(Game& game) {
    if (windowClosedAtOf(game) < 0) return;
    const int64_t since = platform::nowMs() - windowClosedAtOf(game);
    if (since >= 0 && since < 20) std::this_thread::sleep_for(std::chrono::milliseconds(20 - since));
    windowClosedAtOf(game) = -1;
}

sf::String currentTitle(Game& game) {
    const NovelState* state = game.SysVars();
    return state ? sf::String(state->windowTitle) : sf::String();
}

// SFML places a new window wherever the X server puts it, half off a small screen: centre it ourselves.
void centreWindow(Game& game) {
    const sf::VideoMode desktop = desktopMode();
    const sf::Vector2u size = game.pRenderWindow->getSize();
    const int x = std::max(0, (static_cast<int>(desktop.width) - static_cast<int>(size.x)) / 2);
    const int y = std::max(0, (static_cast<int>(desktop.height) - static_cast<int>(size.y)) / 2);
    game.pRenderWindow->setPosition({x, y});
}

bool canCreateWindow(Game& game, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide) {
        LogFormatted(Severity::error,
                     L"\n[Services::SetWindowMode] ERROR: window size %ix%i not supported \n", width, height);
        platform::showMessageBox(L"Quillane cannot open its window: size " + std::to_wstring(width) + L"x" +
                                 std::to_wstring(height) + L" not supported");
        return false;
    }
    std::string reason;
    if (!game.pRenderWindow && !platform::graphicsAvailable(reason)) {
        const std::wstring text = NHelper::s2ws(reason);
        LogFormatted(Severity::error, L"\n[Services::SetWindowMode] ERROR: %s \n", text.c_str());
        platform::showMessageBox(L"Quillane cannot open its window: " + text);
        return false;
    }
    return true;
}

// Creates the window, or recreates the existing one with a new style.
void createWindow(Game& game, const sf::VideoMode& mode, sf::Uint32 style) {
    forgetWindowFocus(game);
    if (game.pRenderWindow)
        game.pRenderWindow->create(mode, currentTitle(game), style);
    else
        game.pRenderWindow = std::make_unique<sf::RenderWindow>(mode, currentTitle(game), style);
    // A resting stick trembles by a unit or two: without a threshold each tremble is an event (a redraw,
    // a recorded line). The focus takes a direction at half the travel.
    game.pRenderWindow->setJoystickThreshold(kJoystickThreshold);
}

// A window larger than the usable screen would open partly off it (the text box and buttons out of reach):
// it is shrunk, keeping its proportions, and the view scales the game into it (input is mapped back through
// the same view).
void createFittedWindow(Game& game, int width, int height) {
    unsigned w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    unsigned areaWidth = 0, areaHeight = 0;
    if (platform::usableArea(areaWidth, areaHeight)) fitInside(areaWidth, areaHeight, w, h);
    if (w != static_cast<unsigned>(width) || h != static_cast<unsigned>(height))
        LogFormatted(Severity::info,
                     L"[Services::SetWindowMode] the window %ix%i does not fit the screen's %ix%i: shown at "
                     L"%ix%i \n",
                     width, height, static_cast<int>(areaWidth), static_cast<int>(areaHeight),
                     static_cast<int>(w), static_cast<int>(h));
    createWindow(game, windowMode(w, h), sf::Style::Titlebar | sf::Style::Close);
}

// The game's picture inside a window that may have been shrunk to fit the screen.
sf::FloatRect fittedViewport(Game& game, int width, int height) {
    const sf::Vector2u size = game.pRenderWindow->getSize();
    return letterboxViewport(static_cast<float>(size.x), static_cast<float>(size.y),
                             static_cast<float>(width), static_cast<float>(height));
}

void setView(Game& game, int width, int height, const sf::FloatRect& viewport) {
    sf::View view(sf::FloatRect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height)));
    view.setViewport(viewport);
    game.pRenderWindow->setView(view);
}

} // namespace

void fitInside(unsigned areaWidth, unsigned areaHeight, unsigned& width, unsigned& height) {
    if (areaWidth == 0 || areaHeight == 0 || width == 0 || height == 0) return;
    if (width <= areaWidth && height <= areaHeight) return;
    const double scale =
        std::min(static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height);
    width = std::max(1u, static_cast<unsigned>(width * scale));
    height = std::max(1u, static_cast<unsigned>(height * scale));
}

sf::FloatRect letterboxViewport(float desktopWidth, float desktopHeight, float width, float height) {
    if (desktopWidth <= 0 || desktopHeight <= 0 || width <= 0 || height <= 0) return {0.f, 0.f, 1.f, 1.f};
    const float rx = desktopWidth / width;
    const float ry = desktopHeight / height;
    // The picture is scaled by the smaller ratio; the other axis keeps 1/k of the screen, centred.
    if (rx > ry) {
        const float share = ry / rx;
        return {(1.f - share) / 2.f, 0.f, share, 1.f};
    }
    const float share = rx / ry;
    return {0.f, (1.f - share) / 2.f, 1.f, share};
}

void SetWindowMode(Game& game, uint8_t mode, int width, int height) {
    if (game.pRenderWindow) {
        const sf::Vector2f viewSize = game.pRenderWindow->getView().getSize();
        if (width == 0) width = static_cast<int>(viewSize.x);
        if (height == 0) height = static_cast<int>(viewSize.y);
        ActivateRenderWindow(game);
    }
    if (mode > WINDOWMODE_FULLWINDOW) {
        LogFormatted(Severity::error, L"\n[Services::SetWindowMode] ERROR: unknown window mode %i \n",
                     static_cast<int>(mode));
        return;
    }
    if (!canCreateWindow(game, width, height)) return;
    game.pRenderTexture.reset();
    if (!game.pRenderWindow) settleAfterClose(game);
    const sf::VideoMode desktop = desktopMode();
    const sf::FloatRect whole(0.f, 0.f, 1.f, 1.f);
    switch (mode) {
    case WINDOWMODE_FULLSCREEN:
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[Services::SetWindowMode] configuring window as: Fullscreen mode \n");
        if (game.pRenderWindow) {
            createWindow(game, desktop, sf::Style::None);
            game.pRenderWindow->setPosition({0, 0});
        } else {
            createWindow(game, windowMode(static_cast<unsigned>(width), static_cast<unsigned>(height)),
                         sf::Style::Fullscreen);
        }
        setView(game, width, height, whole);
        break;
    case WINDOWMODE_WINDOW:
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[Services::SetWindowMode] configuring window as: Window mode \n");
        createFittedWindow(game, width, height);
        centreWindow(game);
        setView(game, width, height, fittedViewport(game, width, height));
        break;
    default:
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[Services::SetWindowMode] configuring window as: FullWindow mode \n");
        createWindow(game, desktop, sf::Style::None);
        game.pRenderWindow->setPosition({0, 0});
        setView(game, width, height,
                letterboxViewport(static_cast<float>(desktop.width), static_cast<float>(desktop.height),
                                  static_cast<float>(width), static_cast<float>(height)));
        break;
    }
    glFlush();
    ActivateRenderWindow(game);
    game.pRenderTexture = std::make_unique<sf::RenderTexture>();
    if (!game.pRenderTexture->create(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                     sf::ContextSettings())) {
        LogFormatted(Severity::error,
                     L"\n[Services::SetWindowMode] ERROR: render texture %ix%i not created \n", width,
                     height);
        game.pRenderTexture.reset();
    }
    if (NovelState* state = game.SysVars()) {
        state->windowMode = mode;
        game.pRenderWindow->setTitle(state->windowTitle);
        platform::setLegacyWindowTitle(game.pRenderWindow->getSystemHandle(),
                                       NHelper::ws2s(state->windowTitle));
    }
}

void SetEngineResolution(Game& game, int width, int height) {
    if (game.isApplication) {
        platform::debugOutput("\nERROR: (Services::SetEngineResolution) BEING CALLED BY APPLICATION (should "
                              "only be called by editor) \n");
        return;
    }
    if (!game.pRenderWindow || width <= 0 || height <= 0 || width > kMaxWindowSide ||
        height > kMaxWindowSide) {
        NHelper::OutputDebugStringN(
            Severity::error, L"[Services::SetEngineResolution] ERROR: no window or size %ix%i invalid \n",
            width, height);
        return;
    }
    NHelper::OutputDebugStringN(
        Severity::info, L"[Services::SetEngineResolution] changing resolution to width:%i height:%i \n",
        width, height);
    game.pRenderWindow->setSize({static_cast<unsigned>(width), static_cast<unsigned>(height)});
    setView(game, width, height, sf::FloatRect(0.f, 0.f, 1.f, 1.f));
    ActivateRenderWindow(game);
}

void CloseEngine(Game& game) {
    finishSaving(); // a save still being written ends whole
    speech::stopSpeaking();
    if (!game.pRenderWindow) {
        platform::debugOutput("[CloseEngine] CALLED DESPITE RENDERWINDOW==NULLPTR \n");
        return;
    }
    NHelper::OutputDebugStringN(Severity::info, L"\nCloseEngine \n");
    NHelper::forceUSKeyboardLayout();
    resetFrameLoop(game);
    forgetFocus(game);
    ActivateRenderWindow(game);
    if (game.PeekParserStack()) {
        if (auto mainParser = game.MainParser()) mainParser->SaveCurReadlineTracker();
    }
    for (const auto& state : game.NovelStates())
        state->editorCG.reset();
    game.SetParserStack(nullptr);
    game.pNCommands.reset();
    game.ClearNovelStates();
    releaseMaskTransition(game);
    ResourcePool::releaseAllResources<Texture>();
    ResourcePool::releaseAllResources<Font>();
    NHelper::OutputDebugStringN(Severity::info, L"__CLOSE_DEBUG_LOG__");
    game.pRenderTexture.reset();
    game.pRenderWindow->close();
    game.pRenderWindow.reset();
    windowClosedAtOf(game) = platform::nowMs();
    NHelper::restoreKeyboardLayout();
    platform::debugOutput("[CloseEngine] COMPLETE \n");
}

} // namespace qle::play
