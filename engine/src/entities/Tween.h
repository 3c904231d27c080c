#pragma once
// A tween changes one property of an entity (colour or volume, position, rotation, scale) from start values
// to end values along an easing curve, optionally repeating or going back and forth.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qle {

class Game;

class NEntity;

enum TweenType : uint8_t { TWEEN_COLOUR = 0, TWEEN_MOVE = 1, TWEEN_ROTATE = 2, TWEEN_ZOOM = 3 };

// Easing methods: 0 linear, 1 quadratic in, 2 quadratic out, 3 quadratic in and out; any other gives 0.
// t elapsed ms, b start value, c change (end - start), d duration; b + c once t > d.
double easeValue(uint8_t method, double t, double b, double c, double d);

class Tween {
public:
    Tween() = default;
    Tween(uint8_t type, uint8_t easing, double startMs, double durationMs, bool removeFaded);

    void setInitVals(const std::vector<float>& values, bool keepOriginal);
    void setDestVals(const std::vector<float>& values) { destVals = values; }
    const std::vector<float>& getInitVals(bool first) const;
    void setLoopMode(int32_t mode) { loopMode = mode; }
    // A back-and-forth tween counts each turn, so the limit is count passes times the mode.
    void setLoopCount(int32_t count);

    // One frame of the tween on entity e; true when the tween is finished and should be erased.
    static bool execTween(NEntity* e, Tween& tween, int32_t triggerLine);
    static void applyTween(NEntity* e, Tween& tween, double elapsed);
    // Resolves the targets of an animation command from the tokens of its target list: a type word, or
    // names joined by commas ("a, b"; a name that does not exist stays as a null entry).
    static std::vector<std::shared_ptr<NEntity>>
    getTweenEntitiesFull(Game& game, const std::vector<std::wstring>& targets, bool thisScriptOnly);
    // One named target: the camera under the game's camera word, else the entity of that name (or null).
    static std::shared_ptr<NEntity> namedTarget(Game& game, const std::wstring& name);

    uint8_t tweenType = TWEEN_COLOUR;
    uint8_t method = 0;
    double start = 0;    // start of the current pass, engine millisecond clock
    double duration = 0; // length of one pass in ms
    std::vector<float> originalInitVals;
    std::vector<float> initVals;
    std::vector<float> destVals;
    bool removeWhenFaded = false;
    std::wstring cmd;
    int32_t loopMode = -1; // -1 none, 1 restart, 2 back and forth
    int32_t loopMax = -1;  // pass ends after which the tween is finished; -1 none
    int32_t loopCount = -1;
};

} // namespace qle
