// What a click on a button does: its action by trigger type, the save-slot display and the desktop open.
#include <cwctype>
#include <fstream>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "entities/AudioOps.h"
#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/EntityOps.h"
#include "platform/DesktopOpen.h"
#include "services/ConfigStore.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/BackgroundJob.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Accepts only digits, with an optional leading minus. A missing or empty variable gives false,
// "12" gives 12, and "1.5" gives false; value is written only when the result is true.
bool numericVariable(const NovelState& vars, const wchar_t* name, int32_t& value) {
    const auto found = vars.variables.find(name);
    if (found == vars.variables.end() || found->second.empty()) return false;
    for (size_t i = 0; i < found->second.size(); ++i)
        if (!std::iswdigit(found->second[i]) && !(i == 0 && found->second[i] == L'-')) return false;
    value = static_cast<int32_t>(std::wcstol(found->second.c_str(), nullptr, 10));
    return true;
}

bool readable(const std::wstring& path) {
    return std::ifstream(NHelper::ws2s(path)).good();
}

} // namespace

// Works in two steps that fail separately, each one logged: desktopOpenArgument turns the target
// into an argument against the game's path prefix, and openWithDesktop starts the opener with it.
bool openDesktopTarget(const std::wstring& target) {
    std::string argument;
    if (!platform::desktopOpenArgument(target, GamePath::prefix, argument)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. (open) target:'%s' refused: not a web page or a game file \n",
                                    target.c_str());
        return false;
    }
    if (!platform::openWithDesktop(argument)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. (open) the desktop opener xdg-open could not be started \n");
        return false;
    }
    return true;
}

// Returning false means the click was not taken. Text-progress and exec buttons post their onClick
// line at once. A backlog voice replay counts only while the backlog is shown. Every other type
// posts runAction as a task.
bool NButton::leftClick() {
    NHelper::OutputDebugStringN(Severity::info, L"[Button] L.CLICK! (name:%s) \n", name.c_str());
    const NovelState* vars = game.SysVars();
    switch (triggerType) {
    case TRIGGER_NONE:
    case TRIGGER_NOACTION:
        return false;
    case TRIGGER_TEXTPROGRESS:
    case TRIGGER_EXEC:
        TRIGGER_PARSE_EXEC(2);
        return true;
    case TRIGGER_BACKLOGVOICEREPLAY:
        if (!vars || !vars->backlogShown.current()) return false;
        break;
    default:
        break;
    }
    const auto self = std::static_pointer_cast<NButton>(shared_from_this());
    game.PostTask([self] { self->runAction(); }); // the task keeps the button alive until it runs
    return true;
}

// Right click only deletes, and only on a save-slot button whose slot holds a save.
bool NButton::rightClick() {
    NHelper::OutputDebugStringN(Severity::info, L"[Button] R.CLICK! (name:%s) \n", name.c_str());
    if (triggerType != TRIGGER_SAVESLOT || !slotUsed) return false;
    deleteSlot();
    return true;
}

void NButton::runAction() {
    NovelState* vars = game.SysVars();
    if (!vars) return;
    switch (triggerType) {
    case TRIGGER_SAVESLOT:
        saveToSlot();
        return;
    case TRIGGER_LOADSLOT: {
        NHelper::OutputDebugStringN(Severity::info, L"[Button] TRIGGER_LOADSLOT \n");
        std::wstring stem;
        int32_t n = 0;
        if (slotStem(stem, n)) execLoad(stem);
        return;
    }
    case TRIGGER_SAVEDELETE:
        deleteSlot();
        return;
    case TRIGGER_QUICKSAVE:
        NHelper::OutputDebugStringN(Severity::info, L"[Button] TRIGGER_QUICKSAVE \n");
        game.saveSaveData(vars->saveFolder + L"saveslot-quick");
        return;
    case TRIGGER_QUICKLOAD:
        NHelper::OutputDebugStringN(Severity::info, L"[Button] TRIGGER_QUICKLOAD \n");
        execLoad(vars->saveFolder + L"saveslot-quick");
        return;
    case TRIGGER_SCREEN:
        // Acts only when the mode would change and the game runs as an application; with no
        // setWindowMode hook it logs that the feature is not implemented.
        if (windowModeValue != vars->windowMode && game.isApplication) {
            if (Game::hooks.setWindowMode)
                Game::hooks.setWindowMode(game, windowModeValue);
            else
                logNotImplemented(game, L"screen buttons");
        }
        return;
    case TRIGGER_MSGVAR:
        NHelper::OutputDebugStringN(Severity::info, L"MESSAGE VAR selection (NButton::execMessageBoxVar) \n");
        if (!vars->messageBox.isOpen()) return; // no box is open: nothing to answer
        vars->messageBox.answer = msgvarYes ? MessageBoxAnswer::yes : MessageBoxAnswer::no;
        return;
    case TRIGGER_TEXTSKIP:
        // The skip method goes into the running state and into the stored game settings together.
        vars->sysTextSkipMethod = textSkipValue;
        config::writeGameSetting("sysTextSkipMethod", textSkipValue);
        return;
    case TRIGGER_VOICEREPLAY:
        replayRecentVoice(game);
        return;
    case TRIGGER_BACKLOGVOICEREPLAY:
        replayBacklogVoice(game, backlogLine);
        return;
    case TRIGGER_OPEN:
        openDesktopTarget(openTarget);
        return;
    case TRIGGER_BACKLOG:
        // Toggles the backlog: hides it when shown, otherwise scrolls the backlog entity up.
        if (vars->backlogShown.current())
            vars->backlogShown.set(false, false);
        else if (NBacklog* backlog = backlogEntity(game))
            backlog->scroll(L"up", false);
        return;
    default:
        return;
    }
}

// Save and load buttons show the screenshot of the slot they stand for on the current save page.
void NButton::refreshSlotDisplay() {
    // The display is read again only when the save page differs from shownPage; setting shownPage
    // to -1 forces a re-read.
    NovelState* vars = game.SysVars();
    if (!vars || (triggerType != TRIGGER_SAVESLOT && triggerType != TRIGGER_LOADSLOT) ||
        vars->saveSlotPage == shownPage || background::pending())
        return; // while a slot's files are being written, the display waits for them
    // If either page variable is missing or not numeric, perPage becomes 0 and n equals
    // slotNumber. With 6 slots per page, page 2 and slotNumber 3, n = 15 and the stem ends in
    // "saveslot15".
    int32_t perPage = 0, pageMax = 0;
    if (!numericVariable(*vars, L"vn_slotsPerPage", perPage) ||
        !numericVariable(*vars, L"vn_slotPageMax", pageMax))
        perPage = 0;
    const int32_t n = perPage * vars->saveSlotPage + slotNumber;
    const std::wstring stem = vars->saveFolder + L"saveslot" + std::to_wstring(n);
    const std::wstring picture = GamePath::readable(stem + L".png");
    // slotUsed is true only when both the picture and the document can be opened and the picture
    // becomes a texture.
    slotUsed = false;
    if (readable(picture) && readable(GamePath::readable(stem + L".xml"))) {
        sf::Image image;
        if (image.loadFromFile(NHelper::ws2s(picture))) {
            m_saveslot_screenshot = makeTextureFromImage(image, picture);
            slotUsed = m_saveslot_screenshot != nullptr;
        }
    }
    showScreenshotImage(slotUsed);
    // Recorded even for an empty slot, so the files are not checked again on every update.
    shownPage = vars->saveSlotPage;
}

void NButton::showScreenshotImage(bool show) {
    NHelper::OutputDebugStringN(Severity::info, L"showScreenshotImage \n");
    redraw::markChanged(game); // the slot's picture or its own look
    sButton* s = currentState();
    if (!s || !s->m_pTexture) return;
    // The origin goes to 0 with the place kept, so swapping the texture and scale does not move
    // the button; centerEntityOrigin then restores the centre.
    setOriginKeepPlace(*s, sf::Vector2f(0, 0));
    if (show && triggerType != TRIGGER_SAVEDELETE && m_saveslot_screenshot) {
        const sf::Texture* shot = sfTextureOf(m_saveslot_screenshot);
        s->sf::Sprite::setTexture(*shot, true);
        // The screenshot is scaled to the button's own image size. A 200×100 button showing an
        // 800×450 shot gets a scale of 0.25 by about 0.222.
        s->setScale(static_cast<float>(displayWidth) / static_cast<float>(shot->getSize().x),
                    static_cast<float>(displayHeight) / static_cast<float>(shot->getSize().y));
        sf::Color c = s->getColor();
        c.a = 255;
        s->setColor(c);
    } else if (triggerType != TRIGGER_SAVEDELETE && m_displayImage) {
        s->sf::Sprite::setTexture(*sfTextureOf(m_displayImage), false);
        s->setTextureRect(sf::IntRect(0, 0, displayWidth, displayHeight));
        s->setScale(1, 1);
    }
    centerEntityOrigin(this);
}

} // namespace qle
