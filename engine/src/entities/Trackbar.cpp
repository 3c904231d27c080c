/*
 * A slider whose knob sprite mirrors one value: the backlog's scroll position for the backlog ball
 * name, a game setting from the config file when the name maps to one, or else a numeric script
 * variable. Update turns that value into a ratio and places the knob inside trackRange on its
 * axis, while stepBy and dragTo write a new value back. All three return early when the config
 * read of sysMasterVolume fails.
 */
#include "entities/Trackbar.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include <SFML/Graphics/RenderTarget.hpp>

#include "entities/Backlog.h"
#include "services/ConfigStore.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Binds the slider to the backlog's scroll position instead of a stored value.
const wchar_t* const kBacklogBall = L"_*backlog_scrollbarBall";

// Accepts only digits with an optional leading sign that has at least one digit after it: "+12"
// gives 12, while "-", "1.5" or an empty or absent variable give false and leave value untouched.
bool variableNumber(const NovelState& vars, const std::wstring& name, int32_t& value) {
    const auto found = vars.variables.find(name);
    if (found == vars.variables.end() || found->second.empty()) return false;
    const std::wstring& text = found->second;
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::iswdigit(text[i]) && !(i == 0 && (text[i] == L'-' || text[i] == L'+') && text.size() > 1))
            return false;
    value = static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
    return true;
}

// -1 in a bound stands for its default, 0 below and 100 above: (-1, 50) becomes (0, 50).
std::pair<int32_t, int32_t> effectiveVarRange(std::pair<int32_t, int32_t> range) {
    return {range.first == -1 ? 0 : range.first, range.second == -1 ? 100 : range.second};
}

} // namespace

float trackRatio(float value, float span) {
    return span <= 0.f ? 0.f : value / span;
}

NTrackbar::NTrackbar(Game& owner, NType type, const std::wstring& entityName, int32_t entityLayer)
    : NEntity(owner, type, entityName, entityLayer) {
    if (!states.set(sTrackbar(), false)) states.setAt(0, sTrackbar());
}

sSprite* NTrackbar::getCurActiveEntity() {
    states.trim();
    sSprite* s = states.latest();
    // A state without a texture counts as none, so drawing and knob moves skip it.
    return s && s->m_pTexture ? s : nullptr;
}

sSprite* NTrackbar::pushNewState(int line) {
    if (!inGameMode(game)) states.eraseFrom(line);
    states.trim();
    // An existing newest play entry is reused; only otherwise is the current state copied and
    // pushed as a new one.
    if (sTrackbar* newest = states.newestPlayEntry()) return newest;
    const sTrackbar copy = states.current();
    states.set(copy, true);
    states.trim();
    return states.latest();
}

const char* NTrackbar::settingAttribute(int32_t& fullScale) const {
    fullScale = 100;
    const NovelState* vars = game.SysVars();
    auto word = [vars](NType type) {
        if (!vars) return std::wstring();
        const auto found = vars->typeWords.find(type);
        return found == vars->typeWords.end() ? std::wstring() : found->second;
    };
    if (trackVarName == L"master_vol") return "sysMasterVolume";
    if (trackVarName == L"textSpeed") return "sysTextSpeed";
    if (trackVarName == L"autoSpeed") return "sysAutoSpeed";
    if (trackVarName == L"autoWait") {
        fullScale = 5000;
        return "sysAutoWait";
    }
    // word() yields an empty string when there are no system variables or no word for the type, so
    // without this check an empty name would match the BGM volume.
    if (trackVarName.empty()) return nullptr;
    if (trackVarName == word(NTYPE_BGM)) return "sysBgmVolume";
    if (trackVarName == word(NTYPE_SFX)) return "sysSfxVolume";
    if (trackVarName == word(NTYPE_VOICE)) return "sysVoiceVolume";
    return nullptr;
}

int32_t* NTrackbar::settingField(NovelState& vars) const {
    int32_t scale = 0;
    const std::string attribute = settingAttribute(scale) ? settingAttribute(scale) : "";
    if (attribute == "sysMasterVolume") return &vars.sysMasterVolume;
    if (attribute == "sysBgmVolume") return &vars.sysBgmVolume;
    if (attribute == "sysSfxVolume") return &vars.sysSfxVolume;
    if (attribute == "sysVoiceVolume") return &vars.sysVoiceVolume;
    if (attribute == "sysTextSpeed") return &vars.sysTextSpeed;
    if (attribute == "sysAutoSpeed") return &vars.sysAutoSpeed;
    if (attribute == "sysAutoWait") return &vars.sysAutoWait;
    return nullptr;
}

float NTrackbar::currentRatio() {
    NovelState* vars = game.SysVars();
    if (!vars) return 0.f;
    // Checked first: the backlog ball reads the backlog, then a setting reads the config file, and
    // only then is a script variable parsed.
    if (trackVarName == kBacklogBall) {
        NBacklog* backlog = backlogEntity(game);
        return backlog ? backlog->getScrollRatio() : 0.f;
    }
    int32_t fullScale = 100;
    if (const char* attribute = settingAttribute(fullScale)) {
        int32_t value = 0;
        config::readGameSetting(attribute, value);
        if (int32_t* field = settingField(*vars)) *field = value; // the slider follows edits of the file
        // For example master volume 40 gives 0.4, and autoWait 2500 gives 2500 / 5000 = 0.5.
        return trackRatio(static_cast<float>(value), static_cast<float>(fullScale));
    }
    int32_t value = 0;
    if (!variableNumber(*vars, trackVarName, value)) return 0.f;
    const auto range = effectiveVarRange(varRange);
    // With varRange (-1, -1) the span is 100, so a variable holding "25" gives 0.25.
    return trackRatio(static_cast<float>(value), static_cast<float>(range.second - range.first));
}

void NTrackbar::placeKnob(float along) {
    sSprite* s = getCurActiveEntity();
    if (!s) return;
    const sf::Vector2f p = s->getPosition();
    s->setPosition(horizontal ? along : p.x, horizontal ? p.y : along);
}

void NTrackbar::Update() {
    if (!inGameMode(game)) states.trim();
    int32_t ignored = 0;
    if (!config::readGameSetting("sysMasterVolume", ignored)) return; // the file is missing: no tweens
    float ratio = currentRatio();
    if (ratio < 0.f || ratio > 1.f || std::isnan(ratio)) {
        NHelper::OutputDebugStringN(
            Severity::error, L"\nERROR: (NTrackbar:setTrackVarName) scaleVal:%f INVALID. trackVarName:%s \n",
            static_cast<double>(ratio), trackVarName.c_str());
        // NaN fails every comparison, so like a negative ratio it ends as 0.
        ratio = ratio > 1.f ? 1.f : 0.f;
    }
    const float span = static_cast<float>(trackRange.second - trackRange.first);
    // With trackRange (100, 300) and ratio 0.25 the knob goes to 100 + 200 * 0.25 = 150.
    placeKnob(static_cast<float>(trackRange.first) + span * ratio);
    NEntity::Update();
}

void NTrackbar::Draw(sf::RenderTarget& target, int) {
    // Straight onto the target: a slider is never moved by the camera nor shaded.
    if (sSprite* s = getCurActiveEntity()) target.draw(*s);
}

void NTrackbar::storeSetting(NovelState& vars, const char* attribute, int32_t value) {
    // The value goes to the passed variables, to the first novel state, and to the config file.
    if (int32_t* field = settingField(vars)) *field = value;
    if (NovelState* first = game.FirstNovelState())
        if (int32_t* field = settingField(*first)) *field = value;
    config::writeGameSetting(attribute, value); // written only when the value changed
}

namespace {

// value moved by one twentieth of span (at least 1) in direction, within 0..span; 64-bit, since a value
// read from a file or a script can be anything.
int32_t steppedValue(int64_t value, int64_t span, int direction) {
    // Span 100 steps by 5, span 10 by 1; stepping up from 98 with span 100 gives 103, clamped to
    // 100.
    const int64_t unit = std::max<int64_t>(1, span / 20);
    return static_cast<int32_t>(std::clamp<int64_t>(value + (direction > 0 ? unit : -unit), 0, span));
}

} // namespace

void NTrackbar::stepBy(int direction) {
    int32_t ignored = 0;
    NovelState* vars = game.SysVars();
    if (!vars || direction == 0 || !config::readGameSetting("sysMasterVolume", ignored)) return;
    if (trackVarName == kBacklogBall) {
        if (NBacklog* backlog = backlogEntity(game)) {
            const float ratio =
                std::clamp(backlog->getScrollRatio() + (direction > 0 ? 0.05f : -0.05f), 0.f, 1.f);
            backlog->scrollToRatio(ratio, direction > 0 ? L"down" : L"up");
        }
        return;
    }
    int32_t fullScale = 100;
    if (const char* attribute = settingAttribute(fullScale)) {
        int32_t value = 0;
        // The current setting is read from the config file, not from vars, before stepping.
        config::readGameSetting(attribute, value);
        storeSetting(*vars, attribute, steppedValue(value, fullScale, direction));
        return;
    }
    int32_t current = 0;
    if (!variableNumber(*vars, trackVarName, current)) return;
    const auto range = effectiveVarRange(varRange);
    // Taken in 64 bits so that extreme bounds cannot overflow the subtraction, and floored at 0 so
    // an inverted range pins the value at 0.
    const int64_t span = std::max<int64_t>(0, int64_t{range.second} - range.first);
    vars->variables[trackVarName] = std::to_wstring(steppedValue(current, span, direction));
}

void NTrackbar::dragTo(sf::Vector2f mouse) {
    int32_t ignored = 0;
    if (!config::readGameSetting("sysMasterVolume", ignored)) return;
    sSprite* s = getCurActiveEntity();
    if (!s) return;
    const sf::IntRect rect = s->getTextureRect();
    // The knob's texture rectangle is centred on the pointer: mouse.x 220 with a 40-wide knob
    // gives c = 200.
    const int32_t c = horizontal ? static_cast<int32_t>(mouse.x) - rect.width / 2
                                 : static_cast<int32_t>(mouse.y) - rect.height / 2;
    // A pointer beyond the track is ignored rather than clamped.
    if (c < trackRange.first || c > trackRange.second) return;
    const float ratio = trackRatio(static_cast<float>(c - trackRange.first),
                                   static_cast<float>(trackRange.second - trackRange.first));
    NovelState* vars = game.SysVars();
    if (!vars) return;
    if (trackVarName == kBacklogBall) {
        if (NBacklog* backlog = backlogEntity(game))
            backlog->scrollToRatio(ratio, static_cast<float>(c) > s->getPosition().y ? L"down" : L"up");
        return;
    }
    int32_t fullScale = 100;
    if (const char* attribute = settingAttribute(fullScale)) {
        storeSetting(*vars, attribute, static_cast<int32_t>(static_cast<float>(fullScale) * ratio));
    } else {
        int32_t current = 0;
        if (variableNumber(*vars, trackVarName, current)) {
            const auto range = effectiveVarRange(varRange);
            vars->variables[trackVarName] =
                std::to_wstring(static_cast<int32_t>(static_cast<float>(range.second - range.first) * ratio));
        }
    }
    // The knob follows the pointer at once; the next Update places it again from the stored value.
    placeKnob(static_cast<float>(c));
}

} // namespace qle
