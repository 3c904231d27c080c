#pragma once
// Buttons: sButton is the look of a button at one script line (three images, two sounds, a caption and the
// command lines run on click, touch and leave); NButton keeps one sButton per line and performs its action
// when input (play/) tells it the mouse is over it or clicked it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "entities/Sprite.h"
#include "services/NovelState.h"

namespace qle {

class Game;

class NTextbox;

enum ButtonTrigger : uint8_t {
    TRIGGER_NONE = 0,
    TRIGGER_SAVESLOT = 1,
    TRIGGER_LOADSLOT = 2,
    TRIGGER_NOACTION = 3,
    TRIGGER_SAVEDELETE = 4,
    TRIGGER_QUICKSAVE = 5,
    TRIGGER_QUICKLOAD = 6,
    TRIGGER_SCREEN = 7,
    TRIGGER_MSGVAR = 8,
    TRIGGER_TEXTPROGRESS = 9,
    TRIGGER_TEXTSKIP = 10,
    TRIGGER_VOICEREPLAY = 11,
    TRIGGER_BACKLOGVOICEREPLAY = 12,
    TRIGGER_OPEN = 13,
    TRIGGER_EXEC = 14,
    TRIGGER_BACKLOG = 15, // opens the backlog (closes it when it is shown)
};

// The built-in action words of a button (the words of the game's none and textProgress keywords aside);
// any other word starts a script command line that the click runs.
const std::vector<std::wstring>& buttonActionWords();

class sButton : public sSprite {
public:
    std::array<TexturePtr, 3> images;   // untouched, touched, clicked
    std::array<std::wstring, 2> sounds; // touched, clicked
    std::shared_ptr<NTextbox> label;
    std::wstring onClick;
    std::wstring onTouch;
    std::wstring onNotTouch;
};

class NButton : public NEntity {
public:
    NButton(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer, bool sysButton);

    void Update() override;
    bool changesByItself() override;
    bool quietUntilInput() override { return !changesByItself(); }
    void Draw(sf::RenderTarget& target, int mainLine) override;
    int32_t getCreatedLine() override { return states.firstLine(); }
    sSprite* getCurActiveEntity() override;
    sSprite* pushNewState(int line) override;
    std::wstring getSrcScriptName() override { return srcScriptName; }

    sButton* currentState();
    bool loadImages(const std::wstring& untouched, const std::wstring& touched, const std::wstring& clicked);
    bool loadSounds(const std::wstring& touched, const std::wstring& clicked);
    // 0 normal, 1 touched, 2 clicked, with sounds and the touch texts.
    void showImage(uint8_t index);
    bool leftClick();
    bool rightClick();
    // The action again once the player confirmed it in a message box (save, load, delete).
    void runConfirmedAction(bool rightClick);
    // Runs the onNotTouch (0), onTouch (1) or onClick (2) text as a triggered line.
    void TRIGGER_PARSE_EXEC(int kind);
    void showScreenshotImage(bool show);
    // The texture shown now (hit tests read its alpha).
    const TexturePtr& displayImage() const { return m_displayImage; }
    uint8_t shownImage() const { return currentImage; }
    bool hasRunningTweens() const { return !tweens.empty(); }

    LineMap<sButton> states;
    bool isSysButton = false;
    std::wstring srcScriptName;
    bool ignoreTrans = false;
    uint8_t triggerType = TRIGGER_NONE;
    bool slotUsed = false;
    int32_t shownPage = -1;
    int32_t slotNumber = -1;
    TexturePtr m_saveslot_screenshot;
    uint8_t windowModeValue = 1;
    bool msgvarYes = false;
    int32_t textProgressValue = -1;
    int32_t textSkipValue = -1;
    int32_t backlogLine = -1;
    std::wstring openTarget;

private:
    bool settingInForce() const;
    void runAction();
    void refreshSlotDisplay();
    // Save-slot actions (ButtonSlots.cpp).
    bool slotStem(std::wstring& stem, int32_t& n) const;
    void saveToSlot();
    bool execLoad(const std::wstring& stem);
    void deleteSlot();
    bool confirmed(MessageBoxKind kind) const;
    void askFirst(MessageBoxKind kind);
    bool placeOnBacklogRow();

    bool touchExecuted = false;
    bool notTouchArmed = false;
    uint8_t currentImage = 0;
    int32_t displayWidth = -1;
    int32_t displayHeight = -1;
    TexturePtr m_displayImage;
};

using ButtonPtr = std::shared_ptr<NButton>;

// Asks the desktop to open a web page ("www.") or a file of the game; false (logged) when refused.
bool openDesktopTarget(const std::wstring& target);

// The first button or system button among the input entities with that name; null (logged) when there is
// none.
ButtonPtr getButtonWithName(Game& game, const std::wstring& name);

} // namespace qle
