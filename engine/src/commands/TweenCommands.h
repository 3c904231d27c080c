#pragma once
// What the animation command files share: the loop settings a loop block lends to the tweens its embedded
// command builds, and the steps every tween command takes to build and start its tweens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entities/Entity.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

// Engine-wide: both -1 except while a loop block runs its embedded command.
struct LoopSettings {
    int32_t mode = -1;
    int32_t count = -1;
};
LoopSettings& loopSettings(Game& game);

// The starting values of a new tween of type tweenType on e: the end values of the first running tween of
// that type, else the entity's current state. Empty (with an error line) for a null entity or a bad type.
std::vector<float> getInitVals(NEntity* e, uint8_t tweenType);
// "t" followed by a decimal number gives that number; anything else is logged and gives 4 (no curve).
uint8_t getTweenMethodFromToken(const std::wstring& token);

// The command text each target's tween keeps (a save slot brings a looping tween back by running it): the
// current line with its target list cut down to that one target. A line naming thousands of targets is
// then not copied into each of them, and loading a slot runs each target's line once for that target only.
// A type word ("sprite") or a single name leaves the line as it is.
class TweenLine {
public:
    explicit TweenLine(Game& game);
    // The command of the target the list names at index (the order of Tween::getTweenEntitiesFull).
    std::wstring forTarget(size_t index) const;

private:
    std::wstring m_whole;              // the line, when it serves every target
    std::wstring m_head, m_tail;       // around the target list
    std::vector<std::wstring> m_names; // the listed names without their commas; empty: m_whole serves
};

// A tween starting now with the current loop settings and command as its command text.
Tween makeTween(Game& game, uint8_t type, uint8_t method, int32_t duration, bool removeWhenFaded,
                const std::vector<float>& init, const std::vector<float>& dest, std::wstring command);
// Duration 0: the tween is applied once at once and not kept; otherwise it joins the entity's tweens.
void startTween(const EntityPtr& e, const Tween& tween);

// True when token is a 32-bit number; out gets it, negative durations becoming 0.
bool durationToken(const std::wstring& token, int32_t& out);

} // namespace qle::CmdHandlers
