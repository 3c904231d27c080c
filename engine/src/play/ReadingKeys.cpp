#include "play/ReadingKeys.h"

#include <algorithm>

#include "entities/Entity.h"
#include "entities/TextboxAccess.h"
#include "play/Input.h"
#include "play/Play.h"
#include "play/Screenshot.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "services/ReadingView.h"
#include "services/Redraw.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Control held reads on as skip does; only a skip that Control started ends with its release.
struct HeldControlPart {
    bool held = false;
    bool startedSkip = false;
};

// A new window replaces the old one at each switch of the screen mode. Switched at the press, the key's
// release went to a window that no longer existed and the key stayed down for the X server, which then
// repeated it to the new window without end: the switch waits for the release of the key that asked.
struct ScreenKeyPart {
    bool pending = false;
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
};

std::shared_ptr<Parser> topParser(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    return stack && stack->size() > 0 ? stack->back() : nullptr;
}

// The layer of the current text box: the message window is that layer and every one above it.
int32_t messageWindowLayer(NovelState& state) {
    const EntityPtr box = currentTextbox(state);
    if (!box) return ReadingView::kNothingHidden;
    for (const auto& [layer, entities] : state.entities.layers())
        if (std::find(entities.begin(), entities.end(), box) != entities.end()) return layer;
    return ReadingView::kNothingHidden;
}

// The story waits for the reader on a page: a click or a choice, no message box, no screen of buttons
// (btnAliveRegion) of the script on top, a text box to read in.
bool waitingOnPage(Game& game, NovelState& state) {
    const std::shared_ptr<Parser> top = topParser(game);
    if (!top || state.messageBox.isOpen() || state.backlogShown.current() ||
        state.saveLoadStatus != SaveLoadStatus::idle || !currentTextbox(state))
        return false;
    const uint8_t s = top->getState();
    if (s != PARSE_FIN && s != WAIT_BUTTON_SELECT) return false;
    const auto& regions = state.buttonRegions;
    return std::find(regions.begin(), regions.end(), top->scriptName) == regions.end();
}

bool hideMessageWindow(Game& game, NovelState& state) {
    if (!waitingOnPage(game, state)) return false;
    int32_t& hiddenFrom = game.part<ReadingView>().hiddenFromLayer;
    hiddenFrom = messageWindowLayer(state);
    if (hiddenFrom == ReadingView::kNothingHidden) return false;
    NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] message window hidden from layer %i \n",
                                static_cast<int>(hiddenFrom));
    redraw::markChanged(game);
    return true;
}

// Any press shows a hidden message window again and does nothing else.
bool showHiddenWindow(Game& game, const sf::Event& event) {
    int32_t& hiddenFrom = game.part<ReadingView>().hiddenFromLayer;
    if (hiddenFrom == ReadingView::kNothingHidden) return false;
    const bool press = event.type == sf::Event::KeyPressed || event.type == sf::Event::MouseButtonPressed ||
                       event.type == sf::Event::MouseWheelScrolled;
    if (!press) return false;
    hiddenFrom = ReadingView::kNothingHidden;
    NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] message window shown again \n");
    redraw::markChanged(game);
    return true;
}

void startControlSkip(Game& game, NovelState& state) {
    HeldControlPart& held = game.part<HeldControlPart>();
    if (held.held) return; // the key's auto-repeat: skip already runs, or stopped at unread text
    held.held = true;
    if (state.textReadMethod != ReadMethod::manual) return;
    state.textReadMethod = ReadMethod::skip;
    held.startedSkip = true;
    NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] Control held: skipping \n");
}

void endControlSkip(Game& game) {
    HeldControlPart& held = game.part<HeldControlPart>();
    if (held.held) NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] Control released \n");
    NovelState* state = game.SysVars();
    if (held.startedSkip && state && state->textReadMethod == ReadMethod::skip) {
        state->textReadMethod = ReadMethod::manual;
        NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] skipping ends with Control \n");
    }
    held = HeldControlPart{};
}

bool isControl(sf::Keyboard::Key key) {
    return key == sf::Keyboard::LControl || key == sf::Keyboard::RControl;
}

// The window keys: F11 and Alt+Return switch between window and full screen (at their release), F12
// writes a screenshot.
bool onWindowKey(Game& game, const sf::Event::KeyEvent& key) {
    const bool fullScreenKey = (key.code == sf::Keyboard::F11 && !hasTrigger(game, key.code, false)) ||
                               (key.code == sf::Keyboard::Enter && key.alt);
    if (fullScreenKey) {
        game.part<ScreenKeyPart>() = ScreenKeyPart{true, key.code}; // auto-repeat asks again: one switch
        return true;
    }
    if (key.code == sf::Keyboard::F12 && !hasTrigger(game, key.code, false)) {
        game.PostTask([&game] { writeScreenshot(game); });
        return true;
    }
    return false;
}

// The release of the key that asked for the other screen mode switches it.
void onScreenKeyReleased(Game& game, NovelState& state, sf::Keyboard::Key released) {
    ScreenKeyPart& part = game.part<ScreenKeyPart>();
    if (!part.pending || part.key != released) return;
    part = ScreenKeyPart{};
    const uint8_t mode = state.windowMode == WINDOWMODE_WINDOW ? WINDOWMODE_FULLSCREEN : WINDOWMODE_WINDOW;
    NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] window mode %i by key \n",
                                static_cast<int>(mode));
    // After the events: changing the mode makes a new window, and the old one is being polled.
    if (game.isApplication) game.PostTask([&game, mode] { SetWindowMode(game, mode, 0, 0); });
}

bool onKey(Game& game, NovelState& state, const sf::Event::KeyEvent& key) {
    if (isControl(key.code)) {
        if (key.code == sf::Keyboard::LControl && hasTrigger(game, key.code, false)) return false;
        startControlSkip(game, state);
        return true;
    }
    if (onWindowKey(game, key)) return true;
    if (key.code == sf::Keyboard::H && !key.control && !key.alt && !key.system &&
        !hasTrigger(game, key.code, false))
        return hideMessageWindow(game, state);
    return false;
}

} // namespace

bool onReadingKey(Game& game, const sf::Event& event) {
    NovelState* state = game.SysVars();
    if (!state || !state->gameMode) return false;
    if (event.type == sf::Event::KeyReleased) {
        if (isControl(event.key.code)) endControlSkip(game);
        onScreenKeyReleased(game, *state, event.key.code);
        return false;
    }
    const std::shared_ptr<Parser> top = topParser(game);
    if (top && top->getState() == WAIT_TEXT_INPUT) return false; // typed text is the game's
    if (showHiddenWindow(game, event)) return true;
    if (event.type == sf::Event::KeyPressed) return onKey(game, *state, event.key);
    if (event.type == sf::Event::MouseButtonPressed && event.mouseButton.button == sf::Mouse::Middle)
        return hideMessageWindow(game, *state);
    return false;
}

bool toggleGameMenu(Game& game) {
    NovelState* state = game.SysVars();
    if (!state || !state->gameMode) return false;
    if (state->backlogShown.current()) {
        state->backlogShown.set(false, false);
        NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] backlog closed \n");
        return true;
    }
    const std::shared_ptr<Parser> top = topParser(game);
    const std::wstring& menu = game.part<ReadingView>().menuScript;
    if (menu.empty() || !top || state->messageBox.isOpen()) return false;
    if (top->scriptName == menu) {
        if (top->getState() != WAIT_BUTTON_SELECT) return false; // opening or closing already
        NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] game menu closed \n");
        TriggerParseExec(game, L"jump close");
        return true;
    }
    if (!waitingOnPage(game, *state)) return false;
    NHelper::OutputDebugStringN(Severity::info, L"[ReadingKeys] game menu opened: %s \n", menu.c_str());
    TriggerParseExec(game, L"script " + menu);
    return true;
}

void releaseHeldKeys(Game& game) {
    endControlSkip(game);
    game.part<ScreenKeyPart>() = ScreenKeyPart{};
}

} // namespace qle::play
