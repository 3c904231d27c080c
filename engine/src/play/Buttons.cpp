// The mouse and the clickable entities: hover and click on buttons (looks, actions, releasing a wait for a
// choice or a message-box answer) and dragging a slider's knob.
#include <algorithm>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include "entities/AlphaMask.h"
#include "entities/Button.h"
#include "entities/Trackbar.h"
#include "play/Focus.h"
#include "play/Input.h"
#include "script/NParser.h"
#include "services/Pointer.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// The innermost running script is the back of the parser stack; this returns null when there is no
// stack or it is empty.
std::shared_ptr<Parser> topParser(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    return stack && stack->size() > 0 ? stack->back() : nullptr;
}

// With no script running this reports PARSE_STOP, so callers that compare against the wait states
// see no wait.
uint8_t topState(Game& game) {
    const auto parser = topParser(game);
    return parser ? parser->getState() : static_cast<uint8_t>(PARSE_STOP);
}

void setTopState(Game& game, uint8_t state) {
    if (const auto parser = topParser(game)) parser->setState(state);
}

// Maps the window pixel under the pointer to scene coordinates through the window's current view;
// without a window it returns (-1, -1), above and left of the scene's origin.
sf::Vector2f mousePosition(Game& game) {
    if (!game.pRenderWindow) return {-1.f, -1.f};
    return game.pRenderWindow->mapPixelToCoords(pointer::windowPixel(game));
}

// The script that restricted button input to itself (btnAliveRegion), or empty.
std::wstring activeRegion(NovelState& vars) {
    // Outside game mode no region restricts the buttons.
    if (!vars.gameMode) return {};
    auto& regions = vars.buttonRegions;
    // Removes adjacent repeats from the stored list itself, e.g. {a, a, b} becomes {a, b}; the
    // last entry is the active region.
    regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
    return regions.empty() ? std::wstring() : regions.back();
}

bool blockedByRegion(const NButton& button, const std::wstring& region) {
    Game& game = button.game;
    // Backlog voice-replay buttons are never blocked by a region.
    if (region.empty() || button.triggerType == TRIGGER_BACKLOGVOICEREPLAY) return false;
    const auto parser = topParser(game);
    // Blocked only while the running script is the region's own script and the button came from
    // another one: with region "menu" running, a button made by "main" is blocked and one made by
    // "menu" is not.
    return parser && parser->scriptName == region && button.srcScriptName != region;
}

bool clickButton(const std::wstring& label, NButton& button) {
    Game& game = button.game;
    NHelper::OutputDebugStringN(Severity::info, L"button click. name:%s \n", button.getName().c_str());
    // Only a left click releases a wait: a non-system button ends a button-select wait, and a
    // msgvar button ends a message-box wait; PARSE_CONT lets the script run on.
    if (label == L"left.click") {
        if (topState(game) == WAIT_BUTTON_SELECT && !button.isSysButton) {
            NHelper::OutputDebugStringN(Severity::info, L"BUTTON CLICK: RELEASING WAIT_BTNSEL \n");
            setTopState(game, PARSE_CONT);
        } else if (topState(game) == WAIT_MSGBOX_SELECT && button.triggerType == TRIGGER_MSGVAR) {
            NHelper::OutputDebugStringN(Severity::info, L"MSGBTN CLICK: RELEASING WAIT_MSGBOXSEL \n");
            setTopState(game, PARSE_CONT);
        }
    }
    // Look 2 is shown on every click; this code shows look 1 on hover and look 0 when the mouse
    // leaves.
    button.showImage(2);
    return label == L"right.click" ? button.rightClick() : button.leftClick();
}

bool handleButtonMouse(int kind, const std::wstring& label, NButton& button, sf::Vector2f mouse,
                       const sf::FloatRect& bounds) {
    Game& game = button.game;
    // With ignoreTrans a transparent pixel is no hit: mouse (110, 60) over bounds at (100, 50)
    // samples pixel (10, 10); a failed lookup is not consumed, and a transparent pixel also resets
    // the look.
    if (button.ignoreTrans) {
        bool opaque = false;
        if (!textureAlphaAt(button.displayImage(), static_cast<int>(mouse.x - bounds.left),
                            static_cast<int>(mouse.y - bounds.top), opaque))
            return false;
        if (!opaque) {
            button.showImage(0);
            return false;
        }
    }
    // While a message box waits, only its msgvar buttons react.
    if (topState(game) == WAIT_MSGBOX_SELECT && button.triggerType != TRIGGER_MSGVAR) return false;
    // A button still tweening swallows the event without acting.
    if (button.hasRunningTweens()) return true;
    // Kind 1 only changes the look to 1 and never clicks.
    if (kind == 1) {
        button.showImage(1);
        return true;
    }
    return clickButton(label, button);
}

} // namespace

// Skips the hit test, transparency, region, message-box and tween checks that mouse input goes
// through; autoplay clicks its picked button this way.
bool clickButtonDirectly(NButton& button) {
    return clickButton(L"left.click", button);
}

// The mouse path's message-box and tween guards without the hit test or transparency check.
bool pressFocusedButton(NButton& button) {
    Game& game = button.game;
    if (topState(game) == WAIT_MSGBOX_SELECT && button.triggerType != TRIGGER_MSGVAR) return false;
    if (button.hasRunningTweens()) return true;
    return clickButton(L"left.click", button);
}

void leaveFocusLook(NButton& button) {
    Game& game = button.game;
    sSprite* sprite = button.getCurActiveEntity();
    if (!sprite || button.hasRunningTweens()) return;
    // A button still under the pointer keeps its hover look.
    if (!sprite->getGlobalBounds().contains(mousePosition(game))) button.showImage(0);
}

bool buttonBlockedByRegion(const NButton& button) {
    Game& game = button.game;
    NovelState* vars = game.SysVars();
    return vars && blockedByRegion(button, activeRegion(*vars));
}

bool checkButtonsAtMouse(Game& game, int kind, const std::wstring& label) {
    NovelState* vars = game.SysVars();
    if (!vars || !game.pRenderWindow) return false;
    if (vars->entities.inputs().empty()) return false; // asking X for the mouse is not free
    const std::wstring region = activeRegion(*vars);
    const sf::Vector2f mouse = mousePosition(game);
    // When several entities under the mouse are buttons, each is handled and this keeps the last
    // one's answer.
    bool consumed = false;
    // A click may add or remove buttons (a jump, a new screen): walk a copy.
    const std::vector<EntityPtr> input = vars->entities.inputs();
    for (const EntityPtr& e : input) {
        sSprite* sprite = e->getCurActiveEntity();
        if (!sprite) continue;
        const sf::FloatRect bounds = sprite->getGlobalBounds();
        const NType type = e->getNType();
        const bool isButton = type == NTYPE_BUTTON || type == NTYPE_SYSBUTTON;
        // Buttons the mouse is not over return to look 0, unless they are tweening or hold the
        // keyboard focus.
        if (!bounds.contains(mouse)) {
            if (isButton && !static_cast<NButton&>(*e).hasRunningTweens() && !holdsFocus(*e))
                static_cast<NButton&>(*e).showImage(0);
            continue;
        }
        if (isButton) {
            NButton& button = static_cast<NButton&>(*e);
            if (!blockedByRegion(button, region))
                consumed = handleButtonMouse(kind, label, button, mouse, bounds);
        } else if (type == NTYPE_TRACKBAR && kind == 2) {
            NHelper::OutputDebugStringN(Severity::info, L"clicked trackbar \n");
            vars->entities.draggedTrackbar = e;
        }
    }
    return consumed;
}

void releaseDraggedTrackbar(Game& game) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->entities.draggedTrackbar) return;
    NHelper::OutputDebugStringN(Severity::info, L"released trackbar \n");
    vars->entities.draggedTrackbar.reset();
}

void dragTrackbarTo(Game& game, int x, int y) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->entities.draggedTrackbar || !game.pRenderWindow) return;
    const EntityPtr dragged = vars->entities.draggedTrackbar;
    // The held entity is checked for its type again before it is cast.
    if (dragged->getNType() != NTYPE_TRACKBAR) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n ERROR Services::UpdateMouse trackbar does not exist (nullptr) \n");
        return;
    }
    static_cast<NTrackbar&>(*dragged).dragTo(game.pRenderWindow->mapPixelToCoords({x, y}));
}

} // namespace qle::play
