/*
 * Gives a novel button one look per script line and switches it on hover and click. NButton keeps
 * its looks as sButton entries in a LineMap (states), and currentState trims the map and returns
 * the newest entry. loadImages fills the three textures of that entry. showImage swaps between the
 * textures, plays the button's sounds and posts the onTouch or onNotTouch line through
 * TRIGGER_PARSE_EXEC. Update refreshes the save-slot display and places a backlog voice-replay
 * button on its row before the base update runs. Draw skips a voice-replay button while the
 * backlog is hidden.
 */
#include "entities/Button.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "entities/AudioOps.h"
#include "entities/Backlog.h"
#include "entities/EntityDraw.h"
#include "entities/EntityOps.h"
#include "entities/Textbox.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Takes the script name from game.Lines().position and discards the line number; gives an empty
// name when position reports failure.
std::wstring currentScriptName(Game& game) {
    std::wstring script;
    int32_t line = 0;
    return game.Lines().position(script, line) ? script : std::wstring();
}

} // namespace

// srcScriptName can read game here because the NEntity base is built before any member of NButton.
NButton::NButton(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer, bool sysButton)
    : NEntity(owner, type, entityName, entityLayer), isSysButton(sysButton),
      srcScriptName(currentScriptName(game)) {
    // Without a main parser edit mode records nothing; the button still needs its first state.
    if (!states.set(sButton(), false)) states.setAt(0, sButton());
}

// Trims the map before reading it, so the newest surviving entry is returned; null when no state
// exists.
sButton* NButton::currentState() {
    states.trim();
    return states.latest();
}

// Only a state that has a texture counts as the active entity, so a button whose images never
// loaded is neither drawn nor placed on a backlog row.
sSprite* NButton::getCurActiveEntity() {
    sButton* s = currentState();
    return s && s->m_pTexture ? s : nullptr;
}

// Outside game mode, the entries from this line onward are erased first, or from line + 1 while a
// called script is parsed, which keeps that line's own entry. An existing newest play entry is
// reused; otherwise a copy of the current look becomes the new entry.
sSprite* NButton::pushNewState(int line) {
    if (!inGameMode(game)) {
        const int32_t from = game.ParserLines().currentType() == CALLED_SCRIPT ? line + 1 : line;
        states.eraseFrom(from);
    }
    states.trim();
    if (sButton* newest = states.newestPlayEntry()) return newest;
    const sButton copy = states.current();
    states.set(copy, true);
    states.trim();
    return states.latest();
}

// All three paths share one folder: the second resource folder of SysVars, or "Images/" when there
// are no SysVars. With folder "Images/" and untouched "btn.png" the path is "Images/btn.png". When
// one load fails, the images loaded before it stay in the state, m_displayImage keeps its old
// value and the result is false.
bool NButton::loadImages(const std::wstring& untouched, const std::wstring& touched,
                         const std::wstring& clicked) {
    sButton* s = currentState();
    if (!s) return false;
    const std::wstring shownName = textureNameOf(s->images[0]);
    // Replacing a look that already shows a named image re-records the script name, except for
    // backlog voice-replay buttons.
    if (!states.empty() && s->images[0] && !shownName.empty() && shownName != L"none") {
        if (triggerType != TRIGGER_BACKLOGVOICEREPLAY) srcScriptName = currentScriptName(game);
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"\nWARNING: (Button:loadImages) replacing original image textures. btn-name:%s\n", name.c_str());
    }
    const std::wstring files[3] = {untouched, touched, clicked};
    for (int i = 0; i < 3; ++i) {
        TexturePtr texture;
        const NovelState* vars = game.SysVars();
        const std::wstring folder = vars ? vars->resourceFolders[1].first : std::wstring(L"Images/");
        if (!fetchTexture(texture, folder + files[i])) {
            NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n",
                                        files[i].c_str());
            return false; // images loaded before stay
        }
        s->images[static_cast<size_t>(i)] = texture;
    }
    m_displayImage = s->images[0];
    const sf::Texture* shown = sfTextureOf(m_displayImage);
    // displayWidth and displayHeight keep the untouched image's pixel size; showScreenshotImage
    // later scales a slot screenshot to exactly this size.
    displayWidth = static_cast<int32_t>(shown->getSize().x);
    displayHeight = static_cast<int32_t>(shown->getSize().y);
    if (game.pRenderWindow) ActivateRenderWindow(game);
    s->m_pTexture = m_displayImage;
    s->sf::Sprite::setTexture(*shown, false); // an empty rectangle becomes the whole texture
    currentImage = 0;
    return true;
}

// Stores the two sound names without loading them, and returns true even when there is no state to
// hold them.
bool NButton::loadSounds(const std::wstring& touched, const std::wstring& clicked) {
    if (sButton* s = currentState()) s->sounds = {touched, clicked};
    return true;
}

// True when the button's value equals the setting now in force. For example, windowModeValue 1
// with windowMode 1 makes a screen button match, and showImage then forces image 1 on it.
bool NButton::settingInForce() const {
    const NovelState* vars = game.SysVars();
    if (!vars) return false;
    return (triggerType == TRIGGER_TEXTPROGRESS &&
            readMethodNumber(vars->textReadMethod) == textProgressValue) ||
           (triggerType == TRIGGER_SCREEN && vars->windowMode == windowModeValue) ||
           (triggerType == TRIGGER_TEXTSKIP && vars->sysTextSkipMethod == textSkipValue);
}

namespace {

// An empty name or "none" plays nothing. The effect is named after the entity plus a suffix, so
// each button's touch and click sounds are separate effects.
void playButtonSound(Game& game, const std::wstring& entityName, const std::wstring& file) {
    if (file.empty() || file == L"none") return;
    playSoundEffect(game, entityName, file, false);
}

} // namespace

void NButton::showImage(uint8_t index) {
    // Order matters: a used save slot freezes its screenshot first, a matching setting then forces
    // the touched look, and an unchanged index stops early.
    if (slotUsed && triggerType != TRIGGER_SAVEDELETE) return; // a saved slot keeps its screenshot
    if (settingInForce()) index = 1;
    if (currentImage == index) return;
    // Once clicked, the button can only return to normal. With currentImage 2 and a requested
    // index of 1 on a save-slot button, nothing happens, while index 0 goes ahead; text-progress
    // buttons are exempt.
    if (currentImage == 2 && index != 0 && triggerType != TRIGGER_TEXTPROGRESS) return;
    sButton* s = currentState();
    if (!s || !s->images[index]) return;
    NHelper::OutputDebugStringN(Severity::info, L"showImage!!!!!!!!!!!!. type:%i \n",
                                static_cast<int>(index));
    if (index == 0) {
        TRIGGER_PARSE_EXEC(0);
    } else if (index == 2) {
        playButtonSound(game, name + L"_clickedSound", s->sounds[1]);
    } else {
        playButtonSound(game, name + L"_touchedSound", s->sounds[0]);
        if (!isHidden()) TRIGGER_PARSE_EXEC(1);
    }
    currentImage = index;
    redraw::markChanged(game); // the hover or click look
    // Leaving the touched look clears touchExecuted, so the next touch runs onTouch again.
    if (index != 1) touchExecuted = false;
    m_displayImage = s->images[index];
    s->m_pTexture = m_displayImage;
    s->sf::Sprite::setTexture(*sfTextureOf(m_displayImage), false);
    if (s->label) {
        sf::Color c = s->label->getColour();
        // The caption takes the sprite's alpha so it fades along with the button.
        c.a = s->getColor().a;
        s->label->setColour(c);
    }
}

// onTouch runs once per touch. onNotTouch runs only after an onTouch task has run, because
// notTouchArmed is set and cleared inside the posted task; a leave posted before that task runs is
// skipped. Empty or blank text posts nothing and does not mark the touch as done. The task holds a
// shared pointer, so the button outlives it, and the line runs only when a runLine hook is set.
void NButton::TRIGGER_PARSE_EXEC(int kind) {
    if ((kind == 1 && touchExecuted) || (kind == 0 && !notTouchArmed)) return;
    sButton* s = currentState();
    if (!s) return;
    const std::wstring& text = kind == 0 ? s->onNotTouch : kind == 1 ? s->onTouch : s->onClick;
    const std::vector<std::wstring> words = NHelper::tokenize(text);
    if (words.empty()) return;
    if (kind == 1) touchExecuted = true;
    const std::wstring line = NHelper::joinTokens(words); // line breaks only separate words
    const auto self = std::static_pointer_cast<NButton>(shared_from_this());
    game.PostTask([self, kind, line] {
        static const wchar_t* const logs[3] = {L"NButton::TRIGGER_PARSE_EXEC (onNotTouch) \n",
                                               L"NButton::TRIGGER_PARSE_EXEC (onTouch) \n",
                                               L"NButton::TRIGGER_PARSE_EXEC (onClick) \n"};
        NHelper::OutputDebugStringN(Severity::info, logs[kind]);
        if (Game::hooks.runLine) Game::hooks.runLine(self->game, line);
        if (kind == 1) self->notTouchArmed = true;
        if (kind == 0) self->notTouchArmed = false;
    });
}

// Outside game mode the states are trimmed on every update. A text-progress button whose read
// method is in force is forced to look touched on every update.
void NButton::Update() {
    if (!inGameMode(game)) states.trim();
    refreshSlotDisplay();
    const NovelState* vars = game.SysVars();
    if (triggerType == TRIGGER_TEXTPROGRESS && vars &&
        readMethodNumber(vars->textReadMethod) == textProgressValue)
        showImage(1);
    // A voice-replay button skips the base update while the backlog is shown but its line has no
    // voice entry or no textbox.
    if (triggerType == TRIGGER_BACKLOGVOICEREPLAY && vars && vars->backlogShown.current() &&
        !placeOnBacklogRow())
        return;
    NEntity::Update();
}

// A voice-replay button stands on the backlog row of its voiced paragraph; false when it has none.
bool NButton::placeOnBacklogRow() {
    NBacklog* backlog = backlogEntity(game);
    NTextbox* box = backlog ? backlog->attachedTextbox() : nullptr;
    const auto entry = backlog ? backlog->getVoiceEntry(backlogLine) : std::make_pair(-1, std::wstring());
    sSprite* s = getCurActiveEntity();
    if (entry.second.empty() || !box || !s) return false;
    const sTextbox& text = box->getCurrentTextState();
    const float spacing = text.lineSpacing();
    const float h = s->getLocalBounds().height;
    // The button sits one line spacing left of the text and is centred vertically on its row. With
    // row 3, spacing 30, text y 100 and height 20, y = 90 + 100 + 5 = 195.
    s->setPosition(text.getPosition().x - spacing,
                   static_cast<float>(entry.first) * spacing + text.getPosition().y + (spacing / 2 - h / 2));
    return true;
}

// Reads states.latest without trimming. quietUntilInput is the negation of this result.
bool NButton::changesByItself() {
    if (timeDriven()) return true;
    sButton* s = states.latest();
    return s && (s->hasAnimation() || (s->label && s->label->changesByItself()));
}

void NButton::Draw(sf::RenderTarget& target, int line) {
    if (triggerType == TRIGGER_BACKLOGVOICEREPLAY) {
        const NovelState* vars = game.SysVars();
        NBacklog* backlog = backlogEntity(game);
        if (!vars || !vars->backlogShown.current() || !backlog ||
            backlog->getVoiceEntry(backlogLine).second.empty())
            return;
    }
    // The caption is drawn after the sprite, so it lies on top.
    sButton* s = static_cast<sButton*>(getCurActiveEntity());
    if (!s) return;
    DrawEntity(target, *s, *this);
    if (s->label) s->label->Draw(target, line);
}

// Searches the input entities in order and returns the first button or system button with that
// name; logs an error and returns null when there is no match or no SysVars.
ButtonPtr getButtonWithName(Game& game, const std::wstring& buttonName) {
    if (NovelState* vars = game.SysVars()) {
        for (const EntityPtr& e : vars->entities.inputs()) {
            const NType type = e->getNType();
            if ((type == NTYPE_BUTTON || type == NTYPE_SYSBUTTON) && e->getName() == buttonName)
                return std::static_pointer_cast<NButton>(e);
        }
    }
    NHelper::OutputDebugStringN(
        Severity::error, L"\nERROR. (getButtonWithName) button:'%s' does not exist \n", buttonName.c_str());
    return nullptr;
}

} // namespace qle
