/*
 * Runs tweens frame by frame. execTween reads the engine clock and decides whether the current
 * pass has ended. If so, it finishes the tween, restarts it, or swaps its start and end values,
 * then hands the elapsed time to applyTween. applyTween checks the type and the value counts,
 * jumps to the end while text is skipped, and writes position, rotation or scale through
 * easeValue. Colour goes through applyColour, which may also hide the entity or empty a text box
 * that fades to zero. A zero duration sets the end values at once, or the start values for a
 * back-and-forth tween.
 */
#include "entities/Tween.h"

#include <SFML/Graphics/Transformable.hpp>

#include "entities/Entity.h"
#include "entities/Textbox.h"
#include "platform/Clock.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// True only when the system variables exist and text is being skipped. applyTween then jumps to
// the end value, and a non-looping tween finishes at once.
bool skipReading(Game& game) {
    const NovelState* state = game.SysVars();
    return state && state->textReadMethod == ReadMethod::skip;
}

// Truncates toward zero through int before narrowing, so 127.9 becomes 127.
sf::Uint8 toByte(double v) {
    return static_cast<sf::Uint8>(static_cast<int>(v));
}

// Value lists a tween type needs; a tween whose lists do not match is skipped rather than read past its end.
bool valuesFit(const Tween& tw, NEntity* e) {
    // Indexed by tween type (colour, move, rotate, zoom). applyTween rejects types above
    // TWEEN_ZOOM before calling here, because the table has only four entries.
    static const size_t needed[] = {4, 2, 1, 2};
    const size_t n = needed[tw.tweenType];
    if (tw.initVals.size() == n && tw.destVals.size() == n) return true;
    NHelper::OutputDebugStringN(Severity::warning,
                                L"[Tween::applyTween] WARNING. TweenType:%i needs %i start and end values, "
                                L"has %i and %i; skipped. name:%s \n",
                                static_cast<int>(tw.tweenType), static_cast<int>(n),
                                static_cast<int>(tw.initVals.size()), static_cast<int>(tw.destVals.size()),
                                e->getName().c_str());
    return false;
}

// A text box faded out for good shows nothing when it is faded in again.
void emptyTextbox(sTextbox& text) {
    text.setString(sf::String());
    text.vert_lines.clear();
}

// Eases all four channels from the start values. With zero duration it takes the end values, or
// the start values when loopMode is 2.
void applyColour(NEntity* e, Tween& tw, double elapsed) {
    Game& game = e->game;
    const bool still = tw.duration == 0;
    const sf::Color cur = e->getColour();
    const sf::Uint8 current[4] = {cur.r, cur.g, cur.b, cur.a};
    sf::Uint8 ch[4];
    double alpha = 0;
    for (size_t i = 0; i < 4; ++i) {
        const double b = tw.initVals[i];
        const double v = still ? (tw.loopMode == 2 ? tw.initVals[i] : tw.destVals[i])
                               : easeValue(tw.method, elapsed, b, tw.destVals[i] - b, tw.duration);
        // A channel whose start and end are equal keeps the entity's current value, so a tween on
        // alpha alone leaves r, g and b as they are.
        ch[i] = tw.initVals[i] == tw.destVals[i] ? current[i] : toByte(v);
        if (i == 3) alpha = v;
    }
    e->setColour(sf::Color(ch[0], ch[1], ch[2], ch[3]));
    // With zero duration the end alpha decides hiding, even for a back-and-forth tween that shows
    // its start values.
    const int alphaInt = static_cast<int>(still ? tw.destVals[3] : alpha);
    // Hides only in game mode, and only for a fade to exactly 0 once the eased alpha is below 1.
    // For example, an eased alpha of 0.7 truncates to 0 and hides the entity.
    if (tw.removeWhenFaded && tw.destVals[3] == 0 && alphaInt < 1 && inGameMode(game)) e->setHidden(true);
    // A text box fading to 0 loses its text and vertical lines once the alpha reaches 0.
    if (e->getNType() == NTYPE_TEXTBOX && tw.removeWhenFaded && tw.destVals[3] == 0 && alphaInt <= 0)
        emptyTextbox(static_cast<NTextbox*>(e)->getCurrentTextState());
}

} // namespace

// Any method returns b + c once t is past d. Example of method 2 with t 50, d 100, b 0, c 10: u is
// 0.5, and -10 * 0.5 * (0.5 - 2) gives 7.5. For method 3 at t 75, u is 1.5, then 0.5 after the
// shift, and -5 * (0.5 * -1.5 - 1) gives 8.75.
double easeValue(uint8_t method, double t, double b, double c, double d) {
    if (t > d) return b + c;
    switch (method) {
    case 0:
        return c * t / d + b;
    case 1: {
        const double u = t / d;
        return c * u * u + b;
    }
    case 2: {
        const double u = t / d;
        return -c * u * (u - 2) + b;
    }
    case 3: {
        double u = t / (d / 2);
        if (u < 1) return c / 2 * u * u + b;
        u -= 1;
        return -c / 2 * (u * (u - 2) - 1) + b;
    }
    default:
        return 0;
    }
}

Tween::Tween(uint8_t type, uint8_t easing, double startMs, double durationMs, bool removeFaded)
    : tweenType(type), method(easing), start(startMs), duration(durationMs), removeWhenFaded(removeFaded) {}

// Keeps a copy in originalInitVals only on request. The back-and-forth swap passes false, so the
// first pass's start values survive every swap.
void Tween::setInitVals(const std::vector<float>& values, bool keepOriginal) {
    initVals = values;
    if (keepOriginal) originalInitVals = values;
}

// With first set, returns the first pass's start values, falling back to the current ones when
// none were kept.
const std::vector<float>& Tween::getInitVals(bool first) const {
    return (first && !originalInitVals.empty()) ? originalInitVals : initVals;
}

// Example: loopMode 2 and count 3 finish after 6 pass ends. With loopMode -1 the limit is
// negative, so no pass is counted against it.
void Tween::setLoopCount(int32_t count) {
    loopMax = count * loopMode;
    loopCount = 0;
}

// A null entity counts as finished so that the caller erases the tween. A negative duration
// returns false without applying anything.
bool Tween::execTween(NEntity* e, Tween& tw, int32_t triggerLine) {
    if (!e) return true;
    Game& game = e->game;
    if (tw.duration < 0) return false;
    const double now = static_cast<double>(platform::nowMs());
    bool finished = false;
    // Acts only once the clock is past the end of the pass. Mode 1 restarts the pass from now.
    // Mode 2 swaps start and end, then restarts.
    if (now > tw.start + tw.duration) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[Tween::execTween] fin. name:%s, wanted-duration:%fms, "
                                    L"real-duration:%fms, tween-triggerLine:%i \n",
                                    e->getName().c_str(), tw.duration, now - tw.start, triggerLine);
        if (tw.duration == 0) {
            finished = true;
        } else {
            // Pass ends are counted only when a limit is set.
            if (tw.loopMax >= 0) ++tw.loopCount;
            if (tw.loopMax >= 0 && tw.loopCount >= tw.loopMax) {
                finished = true;
            } else if (tw.loopMode == 1) {
                tw.start = now;
            } else if (tw.loopMode == 2) {
                std::vector<float> oldInit = tw.initVals;
                tw.setInitVals(tw.destVals, false);
                tw.setDestVals(oldInit);
                tw.start = now;
            }
        }
    }
    // Also runs on the finishing frame, where elapsed is past the duration and easeValue yields
    // the end value. After a restart, elapsed is 0.
    applyTween(e, tw, now - tw.start);
    // A non-looping tween ends as soon as text is skipped, after its end value was applied above.
    if (tw.loopMode == -1 && skipReading(game)) finished = true;
    return finished;
}

void Tween::applyTween(NEntity* e, Tween& tw, double elapsed) {
    if (!e) return;
    Game& game = e->game;
    if (tw.tweenType > TWEEN_ZOOM) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"[Tween::applyTween] WARNING. TweenType:%i is not handled \n",
                                    static_cast<int>(tw.tweenType));
        return;
    }
    if (!valuesFit(tw, e)) return;
    // While text is skipped, elapsed is treated as the full duration, so each value lands on its
    // end.
    if (skipReading(game)) elapsed = tw.duration;
    const bool still = tw.duration == 0;
    auto ease = [&](size_t i) {
        const double b = tw.initVals[i];
        return easeValue(tw.method, elapsed, b, tw.destVals[i] - b, tw.duration);
    };
    auto fixed = [&](size_t i) {
        return static_cast<double>(tw.loopMode == 2 ? tw.initVals[i] : tw.destVals[i]);
    };
    // Zero duration uses the fixed values, the same rule applyColour keeps.
    auto value = [&](size_t i) { return static_cast<float>(still ? fixed(i) : ease(i)); };

    if (tw.tweenType == TWEEN_COLOUR) {
        applyColour(e, tw, elapsed);
        return;
    }
    sf::Transformable* t = getTransformable(e);
    if (!t) return; // sounds and music have nothing to move
    switch (tw.tweenType) {
    case TWEEN_MOVE: {
        sf::Vector2f pos(value(0), value(1));
        if (!still) {
            // While moving, an axis whose start and end match keeps the entity's current
            // coordinate, so a tween on x alone leaves y free. With zero duration both coordinates
            // are set.
            if (tw.initVals[0] == tw.destVals[0]) pos.x = t->getPosition().x;
            if (tw.initVals[1] == tw.destVals[1]) pos.y = t->getPosition().y;
        }
        t->setPosition(pos);
        break;
    }
    case TWEEN_ROTATE:
        t->setRotation(value(0));
        break;
    default: // zoom
        // Zoom values are percentages, so 150 gives a scale of 1.5 on that axis.
        t->setScale(value(0) / 100.f, value(1) / 100.f);
        break;
    }
}

} // namespace qle
