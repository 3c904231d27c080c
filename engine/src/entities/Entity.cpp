/*
 * Shared NEntity behaviour: a per-frame update, colour access chosen by entity type, and
 * shader-effect bookkeeping for the draw path. In edit mode, Update rewinds layer and shader
 * history to the main parser's line, then runs the tweens keyed by line. Tweens are queued with
 * addTween and applied by execTweens, which removes each finished one. Audio entities map their
 * volume to the colour's alpha. setShaderEffect restarts the effect clock, and the fraction
 * reported by drawing through noteShaderDrawn decides how long timeDriven stays true.
 */
#include "entities/Entity.h"

#include "entities/EntityTasks.h"
#include "entities/Music.h"
#include "entities/Sound.h"
#include "entities/Sprite.h"
#include "entities/Textbox.h"

#include "platform/Clock.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

// With no SysVars this is false, so entities treat a missing state as edit mode.
bool inGameMode(Game& game) {
    const NovelState* state = game.SysVars();
    return state && state->gameMode;
}

int32_t mainLine(Game& game) {
    return game.Lines().mainLine();
}

NEntity::NEntity(Game& owner) : game(owner) {}

NEntity::NEntity(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer)
    : game(owner), nType(type), name(entityName) {
    layer.set(entityLayer, false);
    // A negative parser type leaves creatorParserType at 0.
    if (const int creator = game.ParserLines().currentType(); creator >= 0)
        creatorParserType = static_cast<uint8_t>(creator);
}

void NEntity::Update() {
    if (!linemap::hasMainParser()) return; // nothing is trimmed and no tween runs without a main parser
    const int32_t line = mainLine(game);
    if (!inGameMode(game)) {
        // The layer is read before and after the trim so that only a change the trim caused is
        // posted.
        const int32_t before = layer.current();
        layer.trim();
        const int32_t after = layer.current();
        // The editor moved back past a layer change: let the registry's layer lists follow, outside the
        // entity walk that is running now.
        if (before != after) postLayerChange(game, name, after, before);
        shaderEffects.erase(shaderEffects.upper_bound(line), shaderEffects.end());
    }
    execTweens(line);
}

void NEntity::addTween(const Tween& tween) {
    const bool inGame = inGameMode(game);
    tweens.set(tween, inGame); // in edit mode a second tween on the same line replaces the first
    const NovelState* state = game.SysVars();
    // In edit mode or while text is skipped, tweens run at once instead of waiting for the next
    // Update.
    if (!inGame || (state && state->textReadMethod == ReadMethod::skip)) {
        if (linemap::hasMainParser()) execTweens(mainLine(game));
    }
}

void NEntity::execTweens(int32_t line) {
    const bool edit = !inGameMode(game);
    auto& map = tweens.map();
    // The iterator advances only past kept tweens, because erase returns the next one; a tween is
    // erased once execTween returns true.
    for (auto it = map.begin(); it != map.end();) {
        if (edit && line < it->first) {
            NHelper::OutputDebugStringN(
                Severity::info, L"[NEntity::execTweens] editorline:%i < tweenExecLine:%i. name: %s \n", line,
                it->first, name.c_str());
            map.erase(it);
            return; // one dropped per frame
        }
        if (Tween::execTween(this, it->second, it->first))
            it = map.erase(it);
        else
            ++it;
    }
}

sf::Color NEntity::getColour() {
    switch (nType) {
    case NTYPE_TEXTBOX:
    case NTYPE_BACKLOG_TEXTBOX:
        return static_cast<NTextbox*>(this)->getCurrentTextState().getFillColor();
    case NTYPE_BGM:
    case NTYPE_SFX:
        return audioColour();
    default:
        break;
    }
    // Every type not handled above reads the colour of its current sprite state.
    sSprite* state = getCurActiveEntity();
    if (!state) {
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"\n[NEntity::getColor] WARNING. trying to reference nullptr \n (could just be "
            L"that entity has no getCurActiveEntity implmented) \n");
        // Transparent black when the entity has no sprite state.
        return sf::Color(0, 0, 0, 0);
    }
    return state->getColor();
}

void NEntity::setColour(const sf::Color& c) {
    // Only the listed types take a colour; any other type ignores the call.
    switch (nType) {
    case NTYPE_CG:
    case NTYPE_BG:
    case NTYPE_TRACKBAR:
    case NTYPE_BUTTON:
    case NTYPE_SYSBUTTON:
        if (sSprite* state = getCurActiveEntity()) state->setColor(c);
        return;
    case NTYPE_TEXTBOX:
    case NTYPE_BACKLOG_TEXTBOX:
        static_cast<NTextbox*>(this)->getCurrentTextState().setFillColor(c);
        return;
    case NTYPE_BGM:
    case NTYPE_SFX:
        setAudioColour(c);
        return;
    default:
        return;
    }
}

// Audio entities carry their volume in the alpha channel, so colour tweens fade them.
sf::Color NEntity::audioColour() {
    const NovelState* vars = game.SysVars();
    if (nType == NTYPE_BGM) {
        const int v = static_cast<int>(static_cast<NMusic*>(this)->getVolume());
        // A silent track with the system BGM volume also at zero reads as alpha 255, not 0.
        if (v == 0 && vars && vars->sysBgmVolume == 0) return sf::Color(0, 0, 0, 255);
        if (v == 0) NHelper::OutputDebugStringN(Severity::info, L"getColour: bgm volume == 0 \n");
        return sf::Color(0, 0, 0, static_cast<sf::Uint8>(v));
    }
    auto* sound = static_cast<NSound*>(this);
    if (!sound->hasSound()) return sf::Color(0, 0, 0, 0);
    float v = sound->getVolume();
    // fixedVolume -1 means the volume follows the system settings, e.g. master 80 and sfx 50 give
    // 80*50/100 = 40.
    if (sound->fixedVolume == -1 && vars)
        v = static_cast<float>(vars->sysMasterVolume * vars->sysSfxVolume) / 100.f;
    // Only the low 8 bits are kept, so a volume of 300 gives alpha 44.
    return sf::Color(0, 0, 0, static_cast<sf::Uint8>(static_cast<int>(v) & 0xff));
}

void NEntity::setAudioColour(const sf::Color& c) {
    if (nType == NTYPE_BGM) {
        auto* music = static_cast<NMusic*>(this);
        music->setVolume(c.a, false);
        // Alpha 0 also stops the track and marks its latest state as not playing.
        if (c.a == 0) {
            music->stopMusic();
            if (BgmState* state = music->m_BgmMap.latest()) state->playing = false;
        }
        return;
    }
    auto* sound = static_cast<NSound*>(this);
    sound->setVolume(c.a);
    if (c.a == 0) sound->stop();
}

void NEntity::setShaderEffect(const ShaderEffect& effect) {
    // In game mode the new effect takes the key one past the newest, e.g. 41 after 40, so it stays
    // newest even if the main line is earlier; in edit mode it is keyed at the main line and
    // replaces an effect on that line.
    const int32_t key =
        (inGameMode(game) && !shaderEffects.empty()) ? shaderEffects.rbegin()->first + 1 : mainLine(game);
    shaderEffects[key] = effect;
    shaderDuration = effect.duration;
    // Restarting the fraction and the clock makes timeDriven true until a draw shows the effect's
    // end.
    shaderDrawnFraction = 0.f;
    shaderStart = platform::nowMs();
}

float NEntity::shaderElapsed() const {
    const auto elapsed = static_cast<float>(platform::nowMs() - shaderStart);
    // Clamped to the duration, so a fraction built from it stays at most 1.
    return elapsed < shaderDuration ? elapsed : shaderDuration;
}

// A zero-duration effect never counts as time-driven.
bool NEntity::timeDriven() const {
    // A timed effect changes until a drawing has shown its end.
    return !tweens.empty() || (currentShaderEffect() && shaderDuration > 0 && shaderDrawnFraction < 1.f);
}

const ShaderEffect* NEntity::currentShaderEffect() const {
    // The highest key is the newest effect.
    return shaderEffects.empty() ? nullptr : &shaderEffects.rbegin()->second;
}

} // namespace qle
