// Drawing text boxes: the skin, the text (full or flowing letter by letter), its shadow, and the blinking
// or animated wait icon after the last letter.
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "entities/Backlog.h"
#include "entities/Camera.h"
#include "entities/EntityDraw.h"
#include "entities/NameBox.h"
#include "entities/Textbox.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Blink period: phase n is elapsed ms divided by 500, and a still icon is drawn in even phases
// only, so it is on for 500 ms and off for 500 ms.
constexpr int64_t kBlinkMs = 500;
const sf::Vector2f kShadowShifts[] = {{2.f, 0.f}, {-2.f, 0.f}, {0.f, 2.f}, {0.f, -2.f}};

// Identity states unless the entity follows the camera and the camera has an active sprite; then
// that sprite's transform applies to every draw.
sf::RenderStates cameraStates(NEntity& entity) {
    Game& game = entity.game;
    sf::RenderStates states;
    NovelState* vars = game.SysVars();
    if (entity.isInCamera() && vars && vars->entities.pCamera) {
        if (const sSprite* cam = vars->entities.pCamera->getCurActiveEntity())
            states.transform = cam->getTransform();
    }
    return states;
}

int parserState(Game& game) {
    return game.Lines().currentState();
}

// The text four times in the shadow colour (with the text's alpha) around its place, then itself.
void drawShadowed(sf::RenderTarget& target, sf::Text& text, const sf::Color& shadow, bool withShadow,
                  const sf::RenderStates& states) {
    // Shadow copies take the text's own alpha, so a fading text fades its shadow too; colour and
    // position are restored so the caller's text ends as it began.
    if (withShadow) {
        const sf::Color own = text.getFillColor();
        const sf::Vector2f at = text.getPosition();
        text.setFillColor(sf::Color(shadow.r, shadow.g, shadow.b, own.a));
        for (const sf::Vector2f& shift : kShadowShifts) {
            text.setPosition(at + shift);
            target.draw(text, states);
        }
        text.setPosition(at);
        text.setFillColor(own);
    }
    target.draw(text, states);
}

void drawBoundingBox(sf::RenderTarget& target, const sTextbox& s, const sf::RenderStates& states) {
    float h = static_cast<float>(s.height);
    // Height 0 stretches the box to the bottom of the view: a 720-high view with the text at y 500
    // gives 220.
    if (s.height == 0) h = target.getView().getSize().y - s.getPosition().y;
    sf::RectangleShape box(sf::Vector2f(static_cast<float>(s.width), h));
    box.setOrigin(s.getOrigin());
    box.setPosition(s.getPosition());
    box.setScale(s.getScale());
    box.setFillColor(sf::Color::Transparent);
    box.setOutlineColor(sf::Color(0, 255, 0, 255));
    box.setOutlineThickness(-4.f);
    target.draw(box, states);
}

void drawVertical(sf::RenderTarget& target, sTextbox& s, bool shadow, int revealed,
                  const sf::RenderStates& states) {
    sf::Text pen = verticalLetterPen(s);
    int index = 0;
    for (const TextColumns::Column& column : s.vert_lines) {
        for (const TextColumns::Letter& letter : column) {
            // Indices run across all columns: revealed 4 draws letters 0 to 4 and stops.
            if (revealed >= 0 && index > revealed) return;
            ++index;
            placeLetter(pen, letter);
            drawShadowed(target, pen, s.shadowColour, shadow, states);
        }
    }
}

// Line by line from the text's position, each line placed by the alignment.
void drawLines(sf::RenderTarget& target, sTextbox& s, bool shadow, const sf::RenderStates& states) {
    // The state's string and position are changed for each line and restored after the loop, so
    // the caller's state ends as it began.
    const sf::String whole = s.getString();
    const sf::Vector2f at = s.getPosition();
    const float step = s.textLineSize == -1 ? s.lineSpacing() : static_cast<float>(s.textLineSize);
    const std::wstring text = whole.toWideString();
    size_t start = 0;
    float y = at.y;
    while (true) {
        const size_t brk = text.find(L'\n', start);
        s.setString(text.substr(start, brk == std::wstring::npos ? std::wstring::npos : brk - start));
        const float lineWidth = s.getGlobalBounds().width;
        float x = at.x;
        // Right alignment ends each line at the box's right edge: at.x 50, width 600 and a
        // 200-wide line give x 450; centring uses width/2 in integers.
        if (s.textAlignment == 1) x = static_cast<float>(static_cast<int>(s.width)) + at.x - lineWidth;
        if (s.textAlignment == 2) x = static_cast<float>(s.width / 2) + at.x - lineWidth / 2.f;
        s.setPosition(x, y);
        drawShadowed(target, s, s.shadowColour, shadow, states);
        if (brk == std::wstring::npos) break;
        start = brk + 1;
        y += step;
    }
    s.setPosition(at);
    s.setString(whole);
}

} // namespace

void drawTextState(sf::RenderTarget& target, sTextbox& s, NEntity& entity, bool shadow, int revealed) {
    Game& game = entity.game;
    if (!s.hasFont()) return;
    const sf::RenderStates states = cameraStates(entity);
    const NovelState* vars = game.SysVars();
    if (vars && vars->boundingBoxDisplay) drawBoundingBox(target, s, states);
    // With default line size and left alignment the whole string is drawn in one call, leaving
    // line breaks to the graphics library; otherwise drawLines places each line.
    if (s.textVertical)
        drawVertical(target, s, shadow, revealed, states);
    else if (s.textLineSize == -1 && s.textAlignment == 0)
        drawShadowed(target, s, s.shadowColour, shadow, states);
    else
        drawLines(target, s, shadow, states);
}

bool NTextbox::changesByItself() {
    if (timeDriven() || flowActive || flowTimerReset) return true;
    if (!iconDrawn) return false;
    // The blink phase has moved on when, for example, the icon appeared at 1000 ms, phase 0 was
    // drawn and now is 1600 ms: 600 / 500 = 1.
    return iconAnimated || (platform::nowMs() - iconShownAt) / kBlinkMs != iconPhaseDrawn;
}

int64_t NTextbox::timedChangeAt() {
    if (!iconDrawn || iconAnimated) return kNoTimedChange;
    // The start of the next blink phase: shown at 1000 ms with phase 1 drawn gives 2000 ms.
    return iconShownAt + (iconPhaseDrawn + 1) * kBlinkMs;
}

bool NTextbox::changedArea(sf::IntRect& area) {
    // Flowing text, a tween or an animated icon may change anything the box covers.
    if (timeDriven() || flowActive || flowTimerReset || !iconDrawn || iconAnimated) return false;
    if (!game.pRenderTexture || iconTarget != game.pRenderTexture.get()) return false;
    area = iconArea;
    return true;
}

void NTextbox::Draw(sf::RenderTarget& target, int) {
    // Cleared before anything is drawn: only a drawWaitIcon call in this frame sets it again, and
    // the change and timer queries read it.
    iconDrawn = false;
    if (nType == NTYPE_BACKLOG_TEXTBOX) {
        drawBacklogInPlaceOf(game, target, *this); // draws only while the backlog is shown
        return;
    }
    sTextbox& s = getCurrentTextState();
    if (!s.visible) return;
    if (sSprite* skin = s.getSkin(); skin && skin->getTexture()) {
        const sf::Color c = skin->getColor();
        skin->setColor(sf::Color(c.r, c.g, c.b, s.getFillColor().a));
        DrawEntity(target, *skin, *this);
    }
    // While the script is still reading this frame, the box keeps showing what it showed last.
    if (parserState(game) == PARSE_CONT) {
        if (!lastState.hasFont()) return;
        flowState = lastState;
        colourSpeakerName(game, flowState);
        flowState.setString(prepareDisplayText(game, flowState));
        drawTextState(target, flowState, *this, flowState.textShadow > 0);
        return;
    }
    lastState = s;
    const NovelState* vars = game.SysVars();
    // Skipping shows the whole text at once: outside game mode without tween display, or when the
    // read method is skip.
    const bool skip = vars && ((!vars->tweenAnimationDisplay && !vars->gameMode) ||
                               vars->textReadMethod == ReadMethod::skip);
    const int32_t systemSpeed = vars ? vars->sysTextSpeed : 0;
    // textSpeed -1 defers to the system speed, so it flows only when that is positive; any other
    // negative speed is reported as invalid.
    if ((s.textSpeed == -1 && systemSpeed <= 0) || s.textSpeed == 0 || !flowActive || skip)
        drawFullText(target, s);
    else if (s.textSpeed == -1 || s.textSpeed > 0)
        drawFlowText(target, s);
    else
        platform::debugOutput("\nERROR: INVALID MS_PER_LETTER \n");
}

void NTextbox::drawFullText(sf::RenderTarget& target, sTextbox& s) {
    // The text is whole: its flow, and the flow's timer, are over (a timer left waiting to start made the
    // box ask for a frame in every slot while the player read).
    flowActive = false;
    flowTimerReset = false;
    flowTimerRunning = false;
    flowState = s;
    colourSpeakerName(game, flowState);
    const std::wstring shown = prepareDisplayText(game, flowState);
    flowState.setString(shown);
    drawTextState(target, flowState, *this, s.textShadow > 0);
    if (waitIconWanted(shown)) drawWaitIcon(target, flowState, shown);
}

void NTextbox::drawFlowText(sf::RenderTarget& target, sTextbox& s) {
    // The flow clock starts at the first flowing frame, so time before the text is drawn reveals
    // no letters.
    if (flowTimerReset) {
        NHelper::OutputDebugStringN(Severity::info, L"[NTextbox::DrawFlowText] FLOW TIMER RESET \n");
        flowStart = platform::nowMs();
        flowTimerReset = false;
        flowTimerRunning = true;
    }
    flowState = s;
    colourSpeakerName(game, flowState);
    const std::wstring shown = prepareDisplayText(game, flowState);
    const float elapsed = getFlowElapsed();
    const NovelState* vars = game.SysVars();
    int32_t msPerLetter = s.textSpeed;
    // Auto reading uses its own speed when it has one: sysAutoSpeed 80 replaces the system speed,
    // 0 leaves it.
    if (msPerLetter == -1 && vars)
        msPerLetter = (vars->textReadMethod == ReadMethod::automatic && vars->sysAutoSpeed > 0)
                          ? vars->sysAutoSpeed
                          : vars->sysTextSpeed;
    // At 50 ms a letter, 260 ms gives 5 letters; with flowPos 10 the first 15 are shown. A speed
    // of 0 or below reveals everything.
    flowLetters = msPerLetter > 0 ? static_cast<int32_t>(elapsed / static_cast<float>(msPerLetter))
                                  : static_cast<int32_t>(shown.size());
    int32_t revealed = flowPos + flowLetters;
    // Past the end, the count is capped to the text length and the flow ends; drawFullText takes
    // over on the next frame.
    if (revealed >= static_cast<int32_t>(shown.size())) {
        revealed = static_cast<int32_t>(shown.size());
        flowActive = false;
        redraw::markChanged(game); // the next drawing shows the whole text and the wait icon
        NHelper::OutputDebugStringN(Severity::info, L"TEXT FLOW FINISHED. passedTime:%fms \n",
                                    static_cast<double>(elapsed));
    }
    flowState.setString(shown.substr(0, static_cast<size_t>(revealed)));
    drawTextState(target, flowState, *this, flowState.textShadow > 0, revealed);
}

bool NTextbox::waitIconWanted(const std::wstring& shown) {
    const NovelState* vars = game.SysVars();
    // The icon appears only for the box the script is writing into, in game mode, with text shown,
    // no tweens running and outside a synchronous execution.
    return !shown.empty() && parserState(game) != SYNC_EXEC && vars && vars->gameMode &&
           vars->curUseTextareaName.current() == name && tweens.empty();
}

namespace {

// The system wait icon's image that failed to load, so it is tried once, not on every frame.
struct WaitIconLoad {
    std::wstring failed;
};

sf::Vector2f waitIconPosition(sTextbox& s, const std::wstring& shown, const sf::FloatRect& icon) {
    const float f = static_cast<float>(s.getCharacterSize());
    if (s.textVertical)
        return {static_cast<float>(s.colX) - s.lineSpacing() / 2.f, static_cast<float>(s.colY)};
    const sf::FloatRect whole = s.getGlobalBounds();
    const size_t brk = shown.rfind(L'\n');
    sf::Text last(s);
    last.setString(brk == std::wstring::npos ? shown : shown.substr(brk + 1));
    const sf::FloatRect line = last.getGlobalBounds();
    // Aligned text puts the icon at the box's right edge; left-aligned text puts it just after the
    // end of the last line, measured on a copy holding only that line.
    const float x = s.textAlignment != 0
                        ? static_cast<float>(static_cast<int>(s.width)) + whole.left - icon.width
                        : line.left + line.width;
    // With default spacing the icon sits on the bottom of the text's bounds.
    if (s.textLineSize == -1) return {x, whole.top + whole.height - icon.height};
    const float lines = static_cast<float>(std::count(shown.begin(), shown.end(), L'\n') + 1);
    // With a fixed line size it is centred on the last line: 3 lines of 40, top 100, icon 20 high
    // and size 24 give 80 + 100 - 10 + 12 = 182.
    return {x, (lines - 1) * static_cast<float>(s.textLineSize) + whole.top - icon.height * 0.5f + f * 0.5f};
}

} // namespace

void NTextbox::drawWaitIcon(sf::RenderTarget& target, sTextbox& s, const std::wstring& shown) {
    sSprite* icon = s.waitIcon ? s.waitIcon.get() : systemWaitIcon(game);
    if (!icon) {
        if (!iconMissingReported)
            NHelper::OutputDebugStringN(
                Severity::error,
                L"\nERROR. [DrawWaitingForUserInputIcon] user input icon pSprite == nullptr\n");
        // The error is logged once per stretch without an icon; finding one clears the flag so a
        // later loss is reported again.
        iconMissingReported = true;
        return;
    }
    iconMissingReported = false;
    icon->setPosition(waitIconPosition(s, shown, icon->getGlobalBounds()));
    const sf::Color c = icon->getColor();
    icon->setColor(sf::Color(c.r, c.g, c.b, s.getFillColor().a));
    // The area is taken before the blink decides whether to draw, so changedArea covers the icon
    // in both phases.
    iconArea = drawnArea(target, *icon, *this);
    iconTarget = &target;
    // A new text, or the first sight of the icon, restarts its animation or its blink from the
    // visible phase.
    const bool changed = !iconSeen || shown != iconText;
    iconSeen = true;
    iconText = shown;
    const int64_t now = platform::nowMs();
    iconDrawn = true;
    iconAnimated = icon->hasAnimation();
    if (icon->hasAnimation()) {
        if (changed) icon->restartAnimation();
        icon->animationStep(game);
        DrawEntity(target, *icon, *this);
        return;
    }
    if (changed) iconShownAt = now;
    iconPhaseDrawn = (now - iconShownAt) / kBlinkMs;
    if (iconPhaseDrawn % 2 == 0) DrawEntity(target, *icon, *this);
}

sSprite* systemWaitIcon(Game& game) {
    NovelState* vars = game.SysVars();
    if (!vars) return nullptr;
    auto& icon = vars->entities.pWaitIcon;
    // The sprite is made here when the state has none yet, with the same type and name
    // createSystemEntities gives it.
    if (!icon) icon = std::make_shared<NSprite>(game, NTYPE_WAIT_ICON, L"__sysWaitUserInputIcon", -1);
    sSprite* st = icon->m_SpriteStates.latest();
    if (!st) return nullptr;
    // The image may be configured after start-up; a missing one is tried once, not every frame.
    std::wstring& failed = game.part<WaitIconLoad>().failed;
    // Loads only when there is no texture, a name is configured and it is not the name that last
    // failed, so a missing file costs one attempt per name.
    if (!st->m_pTexture && !vars->sysWaitInputIcon.empty() && failed != vars->sysWaitInputIcon &&
        !st->loadTexture(game, vars->sysWaitInputIcon))
        failed = vars->sysWaitInputIcon;
    return st->m_pTexture ? st : nullptr;
}

} // namespace qle
