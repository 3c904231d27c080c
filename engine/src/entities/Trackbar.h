#pragma once
// Sliders: a knob image that moves along a straight track and mirrors one value: a volume or speed setting
// of Config.xml, a numeric script variable, or the backlog's scroll position. Dragging the knob (play/)
// writes the value back.
#include <cstdint>
#include <string>
#include <utility>

#include "entities/Sprite.h"

namespace qle {

struct NovelState;
using sTrackbar = sSprite;

class NTrackbar : public NEntity {
public:
    NTrackbar(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer);

    void Update() override;
    bool changesByItself() override { return timeDriven(); } // a drag is an input event
    bool quietUntilInput() override { return !timeDriven(); }
    void Draw(sf::RenderTarget& target, int mainLine) override;
    sSprite* getCurActiveEntity() override;
    sSprite* pushNewState(int line) override;

    // The knob follows the mouse (view coordinates) while it is held.
    void dragTo(sf::Vector2f mouse);
    // One step (a twentieth of the range, at least 1) up (+1) or down (-1), clamped to the range: the
    // keyboard's and the gamepad's way to move the knob. Settings are written back as a drag writes them.
    void stepBy(int direction);
    // The value's position on its range, 0 to 1 (0 for an unknown or non-numeric variable).
    float currentRatio();

    LineMap<sTrackbar> states;
    std::pair<int32_t, int32_t> trackRange{-1, -1};
    bool horizontal = true;
    std::wstring trackVarName;
    std::pair<int32_t, int32_t> varRange{-1, -1};

private:
    // The Config.xml attribute the slider mirrors and the value that stands for the end of the track; null
    // for a variable or the backlog.
    const char* settingAttribute(int32_t& fullScale) const;
    int32_t* settingField(NovelState& vars) const;
    void placeKnob(float along);
    void storeSetting(NovelState& vars, const char* attribute, int32_t value);
};

// value / span, with 0 when span <= 0 (equal bounds must not divide by zero).
float trackRatio(float value, float span);

} // namespace qle
