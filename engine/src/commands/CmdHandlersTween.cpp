// The tween commands: move, rotate, zoom, alpha, rgb, fadein and fadeout turn a line into one tween per
// target entity.
#include <SFML/Graphics/Transformable.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandSignature.h"
#include "commands/TweenCommands.h"
#include "entities/Backlog.h"
#include "platform/Clock.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

using Targets = std::vector<EntityPtr>;

bool gameMode(Game& game) {
    const NovelState* state = game.SysVars();
    return state && state->gameMode;
}

// rotate and zoom also animate in edit mode when the editor asks to see animations.
bool animatesHere(Game& game) {
    const NovelState* state = game.SysVars();
    return state && (state->gameMode || state->tweenAnimationDisplay);
}

bool isNumberToken(const std::wstring& token) {
    return NHelper::isNumber({token}, true);
}

std::wstring typeWord(Game& game, NType type) {
    const NovelState* state = game.SysVars();
    if (!state) return {};
    const auto it = state->typeWords.find(type);
    return it == state->typeWords.end() ? std::wstring() : it->second;
}

bool isWordOf(Game& game, const std::wstring& token, NType type) {
    const std::wstring word = typeWord(game, type);
    return !word.empty() && token == word;
}

// Running tweens move their targets before a new move reads where they stand. Only the targets' tweens
// are advanced: a whole engine update per command would also fire timers and queued tasks in the middle of
// the line, and costs far more with many targets.
void advanceTweens(Game& game, const Targets& targets) {
    if (!linemap::hasMainParser()) return;
    const int32_t line = mainLine(game);
    for (const EntityPtr& e : targets)
        if (e) e->execTweens(line);
}

// What stands where the duration goes: the duration, or else the word that follows the values (a method
// or "here"). Lines without a duration put that word there, and it is read, and refused, as a duration:
// the number check's warning names it as before.
const std::wstring& durationWord(const Args& args) {
    for (const wchar_t* name : {L"ms", L"tween", L"place"})
        if (args.has(name)) return args.str(name);
    return args.str(L"ms");
}

// The duration of rotate and zoom: read in game mode, or in edit mode when animations are shown.
int32_t optionalDuration(Game& game, const std::wstring& word) {
    int32_t duration = 0;
    if (animatesHere(game) && !word.empty()) durationToken(word, duration);
    return duration;
}

// The result of rotate and zoom: the duration's value for a sync line, else -1.
int syncResult(const std::wstring& word, bool sync) {
    int32_t duration = 0;
    if (word.empty() || !durationToken(word, duration)) return -1;
    return sync ? duration : -1;
}

int32_t gameModeDuration(Game& game, const std::wstring& word) {
    int32_t duration = 0;
    if (gameMode(game) && !word.empty()) durationToken(word, duration);
    return duration;
}

void dropUntweenableColour(Targets& targets) {
    for (EntityPtr& e : targets) {
        if (!e) continue;
        const NType t = e->getNType();
        if (t == NTYPE_BGM || t == NTYPE_SFX || t == NTYPE_VOICE || t == NTYPE_CAMERA) e = nullptr;
    }
}

bool isImage(const NEntity& e) {
    const NType t = e.getNType();
    return t == NTYPE_CG || t == NTYPE_BG;
}

// An instant colour change of an image is applied once and not kept as a tween, so an earlier one-pass
// colour tween on the same channels (the image's own creation fade-in, a fade still running) would undo it
// on the next frame: the later line wins and those tweens end here. Loops keep running.
void dropOverriddenColourTweens(NEntity& e, const std::vector<float>& destArg) {
    auto& map = e.tweens.map();
    for (auto it = map.begin(); it != map.end();) {
        const Tween& tw = it->second;
        bool overlaps = false;
        if (tw.tweenType == TWEEN_COLOUR && tw.loopMode == -1 && tw.initVals.size() == 4 &&
            tw.destVals.size() == 4)
            for (size_t i = 0; i < 4; ++i)
                overlaps = overlaps || (destArg[i] != -1 && tw.initVals[i] != tw.destVals[i]);
        it = overlaps ? map.erase(it) : std::next(it);
    }
}

uint8_t clampByte(float v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// initArg and destArg hold red, green, blue, alpha; -1 takes the target's current value.
void createColourTweens(Game& game, bool relative, const Targets& targets, const std::vector<float>& initArg,
                        const std::vector<float>& destArg, int32_t duration, bool removeWhenFaded) {
    const NovelState* state = game.SysVars();
    const TweenLine line(game);
    for (size_t index = 0; index < targets.size(); ++index) {
        const EntityPtr& e = targets[index];
        if (!e) continue;
        const sf::Color c = e->getColour();
        e->pushNewState(mainLine(game));
        const std::vector<float> cur = getInitVals(e.get(), TWEEN_COLOUR);
        if (cur.size() != 4) continue;
        std::vector<float> init(4), dest(4);
        for (size_t i = 0; i < 4; ++i) {
            init[i] = initArg[i] == -1 ? cur[i] : initArg[i];
            dest[i] = destArg[i] == -1 ? cur[i] : destArg[i];
        }
        // A fade-in never starts on something fully transparent, such as a sound that is not playing (its
        // volume is the alpha). An image at alpha 0 is merely hidden: fading it in is what was asked for.
        if (init[3] == 1 && c.a == 0 && !isImage(*e)) continue;
        if (duration == 0 && isImage(*e)) dropOverriddenColourTweens(*e, destArg);
        if (e->getNType() == NTYPE_BGM && state) {
            if (init[3] == 255) init[3] = static_cast<float>(state->sysBgmVolume);
            if (dest[3] == 255) dest[3] = static_cast<float>(state->sysBgmVolume);
        } else if (e->getNType() == NTYPE_SFX) {
            if (init[3] == 255) init[3] = c.a;
            if (dest[3] == 255) dest[3] = c.a;
        }
        if (relative)
            for (size_t i = 0; i < 4; ++i)
                if (dest[i] != init[i]) dest[i] = clampByte(init[i] + dest[i]);
        startTween(e, makeTween(game, TWEEN_COLOUR, 0, duration, removeWhenFaded, init, dest,
                                line.forTarget(index)));
    }
}

bool relativeWord(const Parser::Tokens& tokens) {
    return !tokens[0].empty() && tokens[0].back() == L'2';
}

} // namespace

int ExecuteMove(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"move", tokens);
    if (!args.ok()) return -1;
    const Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    const std::wstring& after = durationWord(args);
    const int32_t duration = gameModeDuration(game, after);
    int32_t x = 0, y = 0;
    if (!args.number(L"x", x) || !args.number(L"y", y)) return -1;
    // A word alone after y is the duration (a method comes after one): it must be a number.
    if (args.has(L"ms") != args.has(L"tween") && !isNumberToken(after)) return -1;
    const bool relative = relativeWord(tokens);
    const uint8_t method = args.has(L"tween") ? getTweenMethodFromToken(args.str(L"tween")) : 3;
    advanceTweens(game, targets);
    const TweenLine line(game);
    for (size_t index = 0; index < targets.size(); ++index) {
        const EntityPtr& e = targets[index];
        const sf::Transformable* t = pushNewTransformable(e);
        if (!t) continue;
        const std::vector<float> init = getInitVals(e.get(), TWEEN_MOVE);
        if (init.size() != 2) continue;
        const float s = t->getScale().x; // both axes use the horizontal scale
        const sf::Vector2f o = t->getOrigin();
        // The origin sits at the image's centre: x, y place its top-left corner.
        const std::vector<float> dest =
            relative ? std::vector<float>{init[0] + float(x) / s, init[1] + float(y) / s}
                     : std::vector<float>{float(x) + o.x * s, float(y) + o.y * s};
        startTween(e,
                   makeTween(game, TWEEN_MOVE, method, duration, false, init, dest, line.forTarget(index)));
    }
    return sync ? duration : -1;
}

int ExecuteRotate(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"rotate", tokens);
    if (!args.ok()) return -1;
    const Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    int32_t angle = 0;
    if (!args.number(L"angle", angle)) return -1;
    const std::wstring& after = durationWord(args);
    const bool relative = relativeWord(tokens);
    const TweenLine line(game);
    for (size_t index = 0; index < targets.size(); ++index) {
        const EntityPtr& e = targets[index];
        if (!pushNewTransformable(e)) continue;
        const int32_t duration = optionalDuration(game, after);
        const std::vector<float> init = getInitVals(e.get(), TWEEN_ROTATE);
        if (init.size() != 1) continue;
        const float from = static_cast<float>(static_cast<int32_t>(init[0]));
        const float to = static_cast<float>(angle) + (relative ? from : 0.f);
        startTween(e, makeTween(game, TWEEN_ROTATE, 0, duration, false, {from}, {to}, line.forTarget(index)));
    }
    return syncResult(after, sync);
}

int ExecuteZoom(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"zoom", tokens);
    if (!args.ok()) return -1;
    const Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    auto percent = [](std::wstring token) {
        if (!token.empty() && token.back() == L'%') token.pop_back();
        return token;
    };
    const std::wstring xText = percent(args.str(L"x"));
    int32_t x = 0;
    if (!isNumberToken(xText)) return -1;
    NHelper::toInt(xText, x);
    int32_t y = x;
    std::wstring after = durationWord(args);
    if (args.has(L"y")) {
        // A percentage too large for a number stands where the duration goes, as it always has.
        const std::wstring yText = percent(args.str(L"y"));
        if (isNumberToken(yText))
            NHelper::toInt(yText, y);
        else
            after = args.str(L"y");
    }
    const bool relative = relativeWord(tokens);
    const TweenLine line(game);
    for (size_t index = 0; index < targets.size(); ++index) {
        const EntityPtr& e = targets[index];
        if (!pushNewTransformable(e)) continue;
        const int32_t duration = optionalDuration(game, after);
        const std::vector<float> init = getInitVals(e.get(), TWEEN_ZOOM);
        if (init.size() != 2) continue;
        const std::vector<float> from{float(int32_t(init[0])), float(int32_t(init[1]))};
        std::vector<float> to{float(x), float(y)};
        if (relative) to = {to[0] + from[0], to[1] + from[1]};
        startTween(e, makeTween(game, TWEEN_ZOOM, 0, duration, false, from, to, line.forTarget(index)));
    }
    return syncResult(after, sync);
}

int ExecuteAlpha(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"alpha", tokens);
    if (!args.ok()) return -1;
    Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    int32_t value = 0;
    if (!args.number(L"value", value)) return -1;
    dropUntweenableColour(targets);
    const int32_t duration = gameModeDuration(game, durationWord(args));
    createColourTweens(game, relativeWord(tokens), targets, {-1, -1, -1, -1}, {-1, -1, -1, float(value)},
                       duration, false);
    return sync ? duration : -1;
}

int ExecuteRGB(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"rgb", tokens);
    if (!args.ok()) return -1;
    Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    // Three numbers, or one token (#RRGGBB) that the colour parser reads alone.
    Tokens colour = args.list(L"colour");
    if (colour.size() != 3) colour = {colour[0], L"", L""};
    const std::array<int, 3> rgb = NHelper::parseRGB(colour);
    dropUntweenableColour(targets);
    const int32_t duration = gameModeDuration(game, durationWord(args));
    createColourTweens(game, relativeWord(tokens), targets, {-1, -1, -1, -1},
                       {float(rgb[0]), float(rgb[1]), float(rgb[2]), -1}, duration, false);
    return sync ? duration : -1;
}

int ExecuteFadein(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"fadein", tokens);
    if (!args.ok()) return -1;
    const std::wstring& first = args.str(L"targets");
    if (isWordOf(game, first, NTYPE_BACKLOG)) {
        NHelper::OutputDebugStringN(Severity::info, L"display backlog \n");
        if (NBacklog* backlog = backlogEntity(game)) backlog->scroll(L"up", false);
        return -1;
    }
    const NovelState* state = game.SysVars();
    const float to =
        isWordOf(game, first, NTYPE_BGM) && state ? static_cast<float>(state->sysBgmVolume) : 255.f;
    const Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), false);
    const int32_t duration = gameModeDuration(game, durationWord(args));
    createColourTweens(game, false, targets, {-1, -1, -1, 1}, {-1, -1, -1, to}, duration, false);
    return sync ? duration : -1;
}

int ExecuteFadeout(Game& game, const Tokens& tokens, bool sync) {
    const Args args(game, L"fadeout", tokens);
    if (!args.ok()) return -1;
    const std::wstring& first = args.str(L"targets");
    NovelState* state = game.SysVars();
    if (isWordOf(game, first, NTYPE_BACKLOG)) {
        NHelper::OutputDebugStringN(Severity::info, L"dismiss backlog \n");
        if (state) state->backlogShown.set(false, false);
        return -1;
    }
    const float from =
        isWordOf(game, first, NTYPE_BGM) && state ? static_cast<float>(state->sysBgmVolume) : 255.f;
    const Targets targets = Tween::getTweenEntitiesFull(game, args.list(L"targets"), args.has(L"place"));
    const int32_t duration = gameModeDuration(game, durationWord(args));
    // At the end of the fade the entity is hidden, and in game mode removed after the frame.
    createColourTweens(game, false, targets, {-1, -1, -1, from}, {-1, -1, -1, 0}, duration, true);
    return sync ? duration : -1;
}

} // namespace qle::CmdHandlers
