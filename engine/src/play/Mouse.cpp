// Keyboard and mouse handling of single input events: continuing the story, key and mouse triggers, the
// backlog wheel, text input, movie skipping, trackbar release, and the editor's placement of a new image.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include "commands/CmdHandlers.h"
#include "entities/Entity.h"
#include "entities/Sprite.h"
#include "script/NParser.h"
#include "play/Focus.h"
#include "play/Input.h"
#include "play/Play.h"
#include "services/KeyNames.h"
#include "services/Services.h"
#include "entities/TextboxAccess.h"
#include "platform/Clock.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

std::shared_ptr<Parser> currentParser() {
    qle::NParser* stack = Services::PeekParserStack();
    return stack && stack->size() > 0 ? stack->back() : nullptr;
}

uint8_t parserState() {
    const std::shared_ptr<Parser> parser = currentParser();
    return parser ? parser->getState() : static_cast<uint8_t>(PARSE_STOP);
}

void setParserState(uint8_t state) {
    if (const std::shared_ptr<Parser> parser = currentParser()) parser->setState(state);
}

int mainLine() {
    qle::NParser* stack = Services::PeekParserStack();
    return stack && stack->size() > 0 ? stack->front()->readlineno : 0;
}

void queueTrigger(int32_t code, bool isMouse) {
    Services::PostTask([code, isMouse] { execTrigger(code, isMouse); });
}

// Text typed while the script waits for text input goes into the current textbox exactly as typed.
void onTextEntered(uint32_t character) {
    if (character == 13) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateKeyboard::END TEXT INPUT \n");
        setParserState(PARSE_CONT);
        return;
    }
    NovelState* vars = Services::SysVars();
    const EntityPtr found = currentTextbox(*vars);
    if (!found) return;
    NEntity& box = *found;
    std::wstring text;
    textboxText(box, text);
    if (character == 8) {
        if (!text.empty()) textboxSetText(box, text.substr(0, text.size() - 1), mainLine());
        return; // backspace on an empty text does nothing
    }
    if (character < 32 || character == 127) return; // other control characters are not text
    textboxSetText(box, text + static_cast<wchar_t>(character), mainLine());
}

void onKeyPressed(const sf::Event::KeyEvent& event) {
    const sf::Keyboard::Key key = event.code;
    const bool textInput = parserState() == WAIT_TEXT_INPUT;
    // A game's own key trigger wins over the focus keys; Tab and Return have no trigger name.
    if (!textInput && !hasTrigger(key, false) && focusKeyPressed(key, event.shift)) return;
    if (key == sf::Keyboard::Space) {
        if (textInput) return;
        NHelper::OutputDebugStringN(Severity::info, L"\nINPUT KEYBOARD::SPACE \n");
        if (hasTrigger(key, false))
            queueTrigger(key, false);
        else
            ExecuteContinueGame();
        return;
    }
    if (key == sf::Keyboard::Enter) {
        NHelper::OutputDebugStringN(Severity::info, L"\nINPUT KEYBOARD::ENTER \n");
        continueByKey();
        return;
    }
    if (textInput) return;
    if (hasTrigger(key, false))
        queueTrigger(key, false);
    else if (key == sf::Keyboard::Escape && !dismissFocusRing())
        rightClickAction(false); // what a right click on no button does
    else
        NHelper::OutputDebugStringN(Severity::info, L"INPUT KEYBOARD::DEFAULT(code:%i) has no trigger\n",
                                    static_cast<int>(key));
}

// A wheel turned down to the end of the backlog goes on turning for a moment after the backlog closed; those
// steps finish reading the backlog and must not advance the story. A step counts as part of the turn when
// it comes within this time of the previous step that scrolled the backlog (or was swallowed).
constexpr int64_t kBacklogWheelSettleMs = 600;
int64_t g_lastBacklogWheelMs = -1;

bool continuesBacklogScroll(bool down) {
    const int64_t now = platform::nowMs();
    const bool continues =
        down && g_lastBacklogWheelMs >= 0 && now - g_lastBacklogWheelMs < kBacklogWheelSettleMs;
    if (continues) g_lastBacklogWheelMs = now;
    return continues;
}

void onWheel(float delta) {
    NovelState& vars = *Services::SysVars();
    const bool down = delta < 0;
    NHelper::OutputDebugStringN(Severity::info,
                                down ? L"\nINPUT MOUSE HWEEL::DOWN \n" : L"\nINPUT MOUSE HWEEL::UP \n");
    if (vars.backlogShown.current()) {
        g_lastBacklogWheelMs = platform::nowMs();
        Services::PostTask([down] { scrollShownBacklog(down); });
        return;
    }
    if (continuesBacklogScroll(down)) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"wheel step after the backlog closed: the story does not advance \n");
        return;
    }
    const int32_t code = down ? 3 : 2;
    if (hasTrigger(code, true))
        queueTrigger(code, true);
    else if (down)
        ExecuteContinueGame(); // a wheel step down advances the story
    else if (!vars.backlogTextareaName.current().empty())
        Services::PostTask([] { scrollShownBacklog(false); }); // a step up opens a configured backlog
}

void onLeftClick() {
    NHelper::OutputDebugStringN(Severity::info, L"\nINPUT MOUSE CLICK::LEFT \n");
    if (checkButtonsAtMouse(2, L"left.click")) return;
    if (parserState() == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateMouse::END MOVIE \n");
        setParserState(PARSE_CONT);
    }
    if (hasTrigger(0, true))
        queueTrigger(0, true);
    else
        ExecuteContinueGame();
}

sf::Vector2f mouseInView(int x, int y) {
    if (!Services::pRenderWindow) return {static_cast<float>(x), static_cast<float>(y)};
    return Services::pRenderWindow->mapPixelToCoords({x, y});
}

// Edit mode: the image the editor is adding follows the mouse, the wheel scales it, a click places it.
void placeEditorImage(const sf::Event& event, NovelState& vars) {
    sSprite* sprite = vars.editorCG ? vars.editorCG->getCurActiveEntity() : nullptr;
    if (!sprite) return;
    switch (event.type) {
    case sf::Event::MouseWheelScrolled: {
        if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel) return;
        const float step = event.mouseWheelScroll.delta < 0 ? 0.1f : -0.1f;
        sprite->setScale(sprite->getScale().x + step, sprite->getScale().y + step);
        return;
    }
    case sf::Event::MouseButtonPressed:
        if (event.mouseButton.button != sf::Mouse::Left) return;
        vars.entitySelection = EntitySelection{};
        vars.entitySelection.state = 2;
        vars.entitySelection.kind = 2;
        vars.entitySelection.fileName = sprite->getImageFileName();
        vars.entitySelection.value = static_cast<int32_t>(sprite->getScale().x * 100.0f);
        vars.editorCG.reset();
        NHelper::OutputDebugStringN(Severity::info, L"chosen manipulate entity coordinates \n");
        return;
    case sf::Event::MouseMoved:
        sprite->setPosition(mouseInView(event.mouseMove.x, event.mouseMove.y));
        vars.entitySelection = EntitySelection{};
        vars.entitySelection.state = 2;
        vars.entitySelection.kind = 1;
        return;
    default:
        return;
    }
}

} // namespace

void endTextInputByPad() {
    if (parserState() == WAIT_TEXT_INPUT) onTextEntered(13);
}

void continueByKey() {
    if (parserState() == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateKeyboard::END MOVIE \n");
        setParserState(PARSE_CONT);
    }
    ExecuteContinueGame();
}

void rightClickAction(bool buttonsAtPointer) {
    NovelState& vars = *Services::SysVars();
    if (vars.textReadMethod == ReadMethod::automatic || vars.textReadMethod == ReadMethod::skip) {
        vars.textReadMethod = ReadMethod::manual;
        NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateMouse) TEXT AUTO/SKIP CLEARED. \n");
    } else if (parserState() == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateMouse::END MOVIE \n");
        setParserState(PARSE_CONT);
    } else if (!(buttonsAtPointer && checkButtonsAtMouse(2, L"right.click")) && hasTrigger(1, true)) {
        queueTrigger(1, true);
    }
}

void UpdateKeyboard(const sf::Event& event) {
    NovelState* vars = Services::SysVars();
    if (!vars || !vars->gameMode) return;
    if (event.type == sf::Event::TextEntered) {
        if (parserState() == WAIT_TEXT_INPUT) onTextEntered(event.text.unicode);
    } else if (event.type == sf::Event::KeyPressed && event.key.code != sf::Keyboard::Unknown) {
        onKeyPressed(event.key);
    }
}

void UpdateMouse(const sf::Event& event) {
    NovelState* vars = Services::SysVars();
    if (!vars) return;
    if (!vars->gameMode) {
        placeEditorImage(event, *vars);
        return;
    }
    switch (event.type) {
    // The window library reports a wheel step twice (an old and a new event); only the new one counts.
    case sf::Event::MouseWheelScrolled:
        if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel && event.mouseWheelScroll.delta != 0)
            onWheel(event.mouseWheelScroll.delta);
        return;
    case sf::Event::MouseButtonPressed:
        hideFocusRing(); // the pointer takes over; the focus stays for the next focus key
        if (event.mouseButton.button == sf::Mouse::Right) {
            NHelper::OutputDebugStringN(Severity::info, L"\nINPUT MOUSE CLICK::RIGHT \n");
            rightClickAction(true);
        } else if (event.mouseButton.button == sf::Mouse::Left)
            onLeftClick();
        return;
    case sf::Event::MouseButtonReleased:
        releaseDraggedTrackbar();
        return;
    case sf::Event::MouseMoved:
        dragTrackbarTo(event.mouseMove.x, event.mouseMove.y);
        return;
    default:
        return;
    }
}

} // namespace qle::play
