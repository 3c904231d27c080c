#pragma once
// Text boxes: sTextbox is the look and text of a box at one script line (an SFML text plus the box's own
// settings); NTextbox keeps one sTextbox per line and reveals newly pushed text letter by letter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics/Text.hpp>

#include "entities/Entity.h"
#include "entities/Sprite.h"
#include "entities/TextColumns.h"

namespace qle {

class Game;

class Font;
using FontPtr = std::shared_ptr<Font>;

class sTextbox : public sf::Text {
public:
    sTextbox() = default;

    // The font; the text already set is checked against it (see below).
    void setFont(const FontPtr& f);
    // The text, with each letter whose glyph the font cannot draw shown as a space (resources/FontCheck.h):
    // every text reaches the graphics library through here or through a layout, which checks the same way.
    void setString(const sf::String& text);
    // text itself when the font can draw all of it; otherwise spare, holding it with those letters as spaces.
    const std::wstring& drawable(const std::wstring& text, std::wstring& spare) const;
    const FontPtr& getFontResource() const { return font; }
    bool hasFont() const { return font != nullptr; }
    bool loadWaitIcon(Game& game, const std::wstring& imageName);
    bool loadSkin(Game& game, const std::wstring& imageName, int x, int y);
    void clearSkin();
    sSprite* getSkin() { return skin.get(); }
    void setTextColour(const sf::Color& c) { setFillColor(c); }
    void setShadow(int32_t size, const sf::Color& colour) {
        textShadow = size;
        shadowColour = colour;
    }
    // The font's line spacing at the character size (0 without a font).
    float lineSpacing() const;

    bool visible = true;
    std::shared_ptr<sSprite> skin;
    std::shared_ptr<sSprite> waitIcon;
    FontPtr font;
    int32_t width = 0;
    int32_t height = 0;
    int32_t textLineSize = -1;
    int32_t textAlignment = 0; // 0 left, 1 right, 2 centre
    int32_t textSpeed = -1;    // ms per letter; -1 system speed, 0 at once
    sf::Color shadowColour{0, 0, 0, 255};
    int32_t textShadow = 1;
    bool wordWrap = false;
    bool textVertical = false;
    int32_t maxChars = -1;
    TextColumns vert_lines;
    int32_t colX = 0;
    int32_t colY = 0;
};

// Layouts (TextboxLayout.cpp). Each replaces the state's text when newText is true and appends otherwise;
// false (nothing laid out) without a font. heightLimit false keeps every line (the backlog's box).
bool layoutLetterWrap(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit);
bool layoutWordWrap(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit);
// Vertical writing, columns right to left. onlyColumn >= 0 lays text into that column alone.
bool layoutVertical(sTextbox& s, const std::wstring& text, bool newText, int onlyColumn = -1);
// A text styled as the state's letters (font, size, style, colours, scale), with the letters' origin, for
// drawing or measuring them one at a time (placeLetter); no glyph of the state's own string is copied.
sf::Text verticalLetterPen(const sTextbox& s);
// Puts the pen on a laid-out letter: its character, place and turn.
void placeLetter(sf::Text& pen, const TextColumns::Letter& letter);
// The layout the state's settings select.
bool layoutText(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit);

// Text as shown: variables substituted (game mode) and cut to maxChars. Vertical states in game mode also
// get their column variables re-laid (which is why the state is not const).
std::wstring prepareDisplayText(Game& game, sTextbox& s);
// The same without the vertical column pass: what the state's string shows (used for lengths).
std::wstring displayTextOf(Game& game, const sTextbox& s);
// Any text prepared as a box with that maximum would show it (the backlog's copy of a dialogue line).
std::wstring displayTextFor(Game& game, std::wstring text, int32_t maxChars);

// The text draw service: bounding box, vertical letters, alignment and line size, shadow. revealed >= 0
// limits vertical text to the letters with running index <= revealed.
void drawTextState(sf::RenderTarget& target, sTextbox& s, NEntity& entity, bool shadow, int revealed = -1);

class NTextbox : public NEntity {
public:
    NTextbox(Game& owner, NType type, const std::wstring& entityName, int32_t boxWidth, int32_t boxHeight,
             int32_t entityLayer);

    sTextbox& getCurrentTextState();
    // Records a copy of the current state for line (edit mode: later states are dropped first).
    sTextbox* pushNewTextState(int line);
    sSprite* pushNewState(int line) override {
        pushNewTextState(line);
        return nullptr;
    }
    bool pushNewText(const std::wstring& text, int line, bool newText);
    void setVisible(bool b) { getCurrentTextState().visible = b; }

    bool isFlowing() const { return flowActive; }
    float getFlowElapsed() const;
    bool isFlowTimerRunning() const { return flowTimerRunning; }
    void stopFlow();

    void Update() override;
    // Flowing text, a tween, or a wait icon that blinks or animates.
    bool changesByItself() override;
    // A still icon only blinks: quiet until its next phase. An animated one changes every frame.
    bool quietUntilInput() override { return !(iconDrawn && iconAnimated) && !changesByItself(); }
    int64_t timedChangeAt() override;
    bool changedArea(sf::IntRect& area) override;
    void Draw(sf::RenderTarget& target, int mainLine) override;
    int32_t getCreatedLine() override;

    LineMap<sTextbox> m_TextStates;

private:
    void drawFullText(sf::RenderTarget& target, sTextbox& s);
    void drawFlowText(sf::RenderTarget& target, sTextbox& s);
    void drawWaitIcon(sf::RenderTarget& target, sTextbox& s, const std::wstring& shown);
    bool waitIconWanted(const std::wstring& shown);

    bool flowTimerReset = false;
    bool flowTimerRunning = false;
    int32_t flowPos = 0;
    int32_t flowLetters = 0;
    int64_t flowStart = 0; // engine clock, ms
    bool flowActive = false;
    sTextbox flowState, shadowState, lastState;
    // Wait icon blinking: the text the icon last saw and when it (re)appeared.
    std::wstring iconText;
    int64_t iconShownAt = 0;
    bool iconSeen = false;
    // A box waiting with no icon to show says so once, not on every frame it waits.
    bool iconMissingReported = false;
    // What the last drawing showed of the icon: whether it was there, animated, and its blink phase.
    bool iconDrawn = false;
    bool iconAnimated = false;
    int64_t iconPhaseDrawn = 0;
    // Where the icon was last drawn, and into which target (only the scene texture's area is reported).
    sf::IntRect iconArea;
    const sf::RenderTarget* iconTarget = nullptr;
};

using TextboxPtr = std::shared_ptr<NTextbox>;

// The system wait icon sprite, made from sysWaitInputIcon on first use; null when none is configured.
sSprite* systemWaitIcon(Game& game);

} // namespace qle
