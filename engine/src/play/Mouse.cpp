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
#include "play/ReadingKeys.h"
#include "services/KeyNames.h"
#include "services/Game.h"
#include "entities/TextboxAccess.h"
#include "platform/Clock.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

std::shared_ptr<Parser> currentParser(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    return stack && stack->size() > 0 ? stack->back() : nullptr;
}

uint8_t parserState(Game& game) {
    const std::shared_ptr<Parser> parser = currentParser(game);
    return parser ? parser->getState() : static_cast<uint8_t>(PARSE_STOP);
}

void setParserState(Game& game, uint8_t state) {
    if (const std::shared_ptr<Parser> parser = currentParser(game)) parser->setState(state);
}

int mainReadLine(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    return stack && stack->size() > 0 ? stack->front()->readlineno : 0;
}

void queueTrigger(Game& game, int32_t code, bool isMouse) {
    game.PostTask([&game, code, isMouse] { execTrigger(game, code, isMouse); });
}

// Text typed while the script waits for text input goes into the current textbox exactly as typed.
void onTextEntered(Game& game, uint32_t character) {
    if (character == 13) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateKeyboard::END TEXT INPUT \n");
        setParserState(game, PARSE_CONT);
        return;
    }
    NovelState* vars = game.SysVars();
    const EntityPtr found = currentTextbox(*vars);
    if (!found) return;
    NEntity& box = *found;
    std::wstring text;
    textboxText(box, text);
    if (character == 8) {
        if (!text.empty()) textboxSetText(box, text.substr(0, text.size() - 1), mainReadLine(game));
        return; // backspace on an empty text does nothing
    }
    if (character < 32 || character == 127) return; // other control characters are not text
    textboxSetText(box, text + static_cast<wchar_t>(character), mainReadLine(game));
}

void onKeyPressed(Game& game, const sf::Event::KeyEvent& event) {
    const sf::Keyboard::Key key = event.code;
    const bool textInput = parserState(game) == WAIT_TEXT_INPUT;
    // A game's own key trigger wins over the focus keys; Tab and Return have no trigger name.
    if (!textInput && !hasTrigger(game, key, false) && focusKeyPressed(game, key, event.shift)) return;
    if (key == sf::Keyboard::Space) {
        if (textInput) return;
        NHelper::OutputDebugStringN(Severity::info, L"\nINPUT KEYBOARD::SPACE \n");
        if (hasTrigger(game, key, false))
            queueTrigger(game, key, false);
        else
            ExecuteContinueGame(game);
        return;
    }
    if (key == sf::Keyboard::Enter) {
        NHelper::OutputDebugStringN(Severity::info, L"\nINPUT KEYBOARD::ENTER \n");
        continueByKey(game);
        return;
    }
    if (textInput) return;
    if (hasTrigger(game, key, false))
        queueTrigger(game, key, false);
    else if (key == sf::Keyboard::Escape && !dismissFocusRing(game))
        rightClickAction(game, false); // what a right click on no button does
    else
        NHelper::OutputDebugStringN(Severity::info, L"INPUT KEYBOARD::DEFAULT(code:%i) has no trigger\n",
                                    static_cast<int>(key));
}

// A wheel turned down to the end of the backlog goes on turning for a moment after the backlog closed; those
// steps finish reading the backlog and must not advance the story. A step counts as part of the turn when
// it comes within this time of the previous step that scrolled the backlog (or was swallowed).
constexpr int64_t kBacklogWheelSettleMs = 600;
struct LastBacklogWheelMsPart {
    int64_t value = -1;
};
int64_t& lastBacklogWheelMsOf(Game& game) {
    return game.part<LastBacklogWheelMsPart>().value;
}

bool continuesBacklogScroll(Game& game, bool down) {
    const int64_t now = platform::nowMs();
    const bool continues =
        down && lastBacklogWheelMsOf(game) >= 0 && now - lastBacklogWheelMsOf(game) < kBacklogWheelSettleMs;
    if (continues) lastBacklogWheelMsOf(game) = now;
    return continues;
}

void onWheel(Game& game, float delta) {
    NovelState& vars = *game.SysVars();
    const bool down = delta < 0;
    NHelper::OutputDebugStringN(Severity::info,
                                down ? L"\nINPUT MOUSE HWEEL::DOWN \n" : L"\nINPUT MOUSE HWEEL::UP \n");
    if (vars.backlogShown.current()) {
        lastBacklogWheelMsOf(game) = platform::nowMs();
        game.PostTask([&game, down] { scrollShownBacklog(game, down); });
        return;
    }
    if (continuesBacklogScroll(game, down)) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"wheel step after the backlog closed: the story does not advance \n");
        return;
    }
    const int32_t code = down ? 3 : 2;
    if (hasTrigger(game, code, true))
        queueTrigger(game, code, true);
    else if (down)
        ExecuteContinueGame(game); // a wheel step down advances the story
    else if (!vars.backlogTextareaName.current().empty())
        game.PostTask([&game] { scrollShownBacklog(game, false); }); // a step up opens a configured backlog
}

void onLeftClick(Game& game) {
    NHelper::OutputDebugStringN(Severity::info, L"\nINPUT MOUSE CLICK::LEFT \n");
    if (checkButtonsAtMouse(game, 2, L"left.click")) return;
    if (parserState(game) == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateMouse::END MOVIE \n");
        setParserState(game, PARSE_CONT);
    }
    if (hasTrigger(game, 0, true))
        queueTrigger(game, 0, true);
    else
        ExecuteContinueGame(game);
}

sf::Vector2f mouseInView(Game& game, int x, int y) {
    if (!game.pRenderWindow) return {static_cast<float>(x), static_cast<float>(y)};
    return game.pRenderWindow->mapPixelToCoords({x, y});
}

// Edit mode: the image the editor is adding follows the mouse, the wheel scales it, a click places it.
void placeEditorImage(Game& game, const sf::Event& event, NovelState& vars) {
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
        sprite->setPosition(mouseInView(game, event.mouseMove.x, event.mouseMove.y));
        vars.entitySelection = EntitySelection{};
        vars.entitySelection.state = 2;
        vars.entitySelection.kind = 1;
        return;
    default:
        return;
    }
}

} // namespace

void endTextInputByPad(Game& game) {
    if (parserState(game) == WAIT_TEXT_INPUT) onTextEntered(game, 13);
}

void continueByKey(Game& game) {
    if (parserState(game) == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateKeyboard::END MOVIE \n");
        setParserState(game, PARSE_CONT);
    }
    ExecuteContinueGame(game);
}

void rightClickAction(Game& game, bool buttonsAtPointer) {
    NovelState& vars = *game.SysVars();
    if (vars.textReadMethod == ReadMethod::automatic || vars.textReadMethod == ReadMethod::skip) {
        vars.textReadMethod = ReadMethod::manual;
        NHelper::OutputDebugStringN(Severity::info, L"(Services::UpdateMouse) TEXT AUTO/SKIP CLEARED. \n");
    } else if (parserState(game) == WAIT_MOVIE_FIN_USER_CAN_END) {
        NHelper::OutputDebugStringN(Severity::info, L"UpdateMouse::END MOVIE \n");
        setParserState(game, PARSE_CONT);
    } else if (buttonsAtPointer && checkButtonsAtMouse(game, 2, L"right.click")) {
        return; // a button's own right click (a used save slot deletes)
    } else if (hasTrigger(game, 1, true)) {
        queueTrigger(game, 1, true);
    } else {
        toggleGameMenu(game); // the backlog closes, or the game menu opens or closes
    }
}

void UpdateKeyboard(Game& game, const sf::Event& event) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode) return;
    if (event.type == sf::Event::TextEntered) {
        if (parserState(game) == WAIT_TEXT_INPUT) onTextEntered(game, event.text.unicode);
    } else if (event.type == sf::Event::KeyPressed && event.key.code != sf::Keyboard::Unknown) {
        onKeyPressed(game, event.key);
    }
}

void UpdateMouse(Game& game, const sf::Event& event) {
    NovelState* vars = game.SysVars();
    if (!vars) return;
    if (!vars->gameMode) {
        placeEditorImage(game, event, *vars);
        return;
    }
    switch (event.type) {
    // The window library reports a wheel step twice (an old and a new event); only the new one counts.
    case sf::Event::MouseWheelScrolled:
        if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel && event.mouseWheelScroll.delta != 0)
            onWheel(game, event.mouseWheelScroll.delta);
        return;
    case sf::Event::MouseButtonPressed:
        hideFocusRing(game); // the pointer takes over; the focus stays for the next focus key
        if (event.mouseButton.button == sf::Mouse::Right) {
            NHelper::OutputDebugStringN(Severity::info, L"\nINPUT MOUSE CLICK::RIGHT \n");
            rightClickAction(game, true);
        } else if (event.mouseButton.button == sf::Mouse::Left)
            onLeftClick(game);
        return;
    case sf::Event::MouseButtonReleased:
        releaseDraggedTrackbar(game);
        return;
    case sf::Event::MouseMoved:
        dragTrackbarTo(game, event.mouseMove.x, event.mouseMove.y);
        return;
    default:
        return;
    }
}

} // namespace qle::play
