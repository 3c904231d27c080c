// The keyboard's and the gamepad's focus: which buttons and sliders can take it, moving it in reading order
// or by direction, activating it, stepping a slider, and the ring drawn around it.
#include "play/Focus.h"

#include <algorithm>
#include <cmath>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "entities/Button.h"
#include "entities/Textbox.h"
#include "entities/TextboxAccess.h"
#include "entities/Trackbar.h"
#include "play/Input.h"
#include "script/NParser.h"
#include "services/ConfigStore.h"
#include "services/LineContext.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// The focus is one per engine, like the pointer: input reaches the one running game.
struct FocusState {
    // Held weakly: lock() yields null once the entity is gone, so a removed entity is never kept
    // alive by the focus.
    std::weak_ptr<NEntity> focused;
    // Whether the ring is drawn; an entity can stay focused while this is false, and the next
    // focus key shows it again.
    bool shown = false;
};

FocusState& focus(Game& game) {
    return game.part<FocusState>();
}

// Installed once by the wiring; the same for every game.
FocusObserver& observer() {
    // Null until setFocusObserver installs one; focusOn calls it only when set.
    static FocusObserver installed = nullptr;
    return installed;
}

// The trackVarName that marks the backlog's scroll ball among sliders.
const wchar_t* const kBacklogBallName = L"_*backlog_scrollbarBall";

bool isButton(const NEntity& e) {
    return e.getNType() == NTYPE_BUTTON || e.getNType() == NTYPE_SYSBUTTON;
}

// The render texture's size when drawing off-screen, else the window view's size; with neither the
// area is empty, so no entity intersects it and nothing can take focus.
sf::FloatRect sceneArea(Game& game) {
    sf::Vector2f size(0.f, 0.f);
    if (game.pRenderTexture)
        size = sf::Vector2f(game.pRenderTexture->getSize());
    else if (game.pRenderWindow)
        size = game.pRenderWindow->getView().getSize();
    return {0.f, 0.f, size.x, size.y};
}

bool buttonTakesInput(NButton& button, const NovelState& vars, int parserState) {
    if (parserState == WAIT_MSGBOX_SELECT && button.triggerType != TRIGGER_MSGVAR) return false;
    if (button.triggerType == TRIGGER_BACKLOGVOICEREPLAY && !vars.backlogShown.current()) return false;
    return !buttonBlockedByRegion(button);
}

// Hidden, fully transparent or off-scene entities are excluded; sliders never take focus while a
// message box waits.
bool takesInput(NEntity& e, const NovelState& vars, int parserState, const sf::FloatRect& area) {
    sSprite* sprite = e.getCurActiveEntity();
    if (!sprite || e.isHidden() || e.getColour().a == 0) return false;
    if (!sprite->getGlobalBounds().intersects(area)) return false;
    if (isButton(e)) return buttonTakesInput(static_cast<NButton&>(e), vars, parserState);
    if (e.getNType() != NTYPE_TRACKBAR || parserState == WAIT_MSGBOX_SELECT) return false;
    // The backlog's scroll ball is drawn only while the backlog is shown.
    return static_cast<NTrackbar&>(e).trackVarName != kBacklogBallName || vars.backlogShown.current();
}

// PARSE_STOP when no script runs, as topState in the mouse code reports.
int currentParserState(Game& game) {
    return game.PeekParserStack() && game.PeekParserStack()->size() > 0 ? game.Lines().currentState()
                                                                        : static_cast<int>(PARSE_STOP);
}

sf::Vector2f centre(const sf::FloatRect& r) {
    return {r.left + r.width / 2.f, r.top + r.height / 2.f};
}

sf::FloatRect boundsOf(const EntityPtr& e) {
    sSprite* sprite = e->getCurActiveEntity();
    return sprite ? sprite->getGlobalBounds() : sf::FloatRect();
}

// A candidate with its bounds, taken once per move: sorting asked each entity for them many times.
struct Candidate {
    EntityPtr entity;
    sf::FloatRect bounds;
};
using Candidates = std::vector<Candidate>;

// The nearest candidate in the direction, weighing a sideways offset twice; -1 when none lies that way.
int nearestInDirection(const Candidates& list, size_t from, FocusMove move) {
    const sf::Vector2f origin = centre(list[from].bounds);
    int best = -1;
    float bestScore = 0.f;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == from) continue;
        const sf::Vector2f d = centre(list[i].bounds) - origin;
        const bool vertical = move == FocusMove::up || move == FocusMove::down;
        const float along = vertical ? d.y : d.x;
        const float across = std::fabs(vertical ? d.x : d.y);
        // Distance is signed so that up and left count negative offsets as ahead.
        const float ahead = move == FocusMove::down || move == FocusMove::right ? along : -along;
        // Anything less than one pixel ahead, including items on the same row or column, is
        // skipped.
        if (ahead < 1.f) continue;
        // Moving right from centre (100, 100): a candidate at (200, 110) scores 100 + 2*10 = 120
        // and beats one at (150, 160), scoring 50 + 2*60 = 170.
        const float score = ahead + 2.f * across;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

size_t nextIndex(const Candidates& list, int from, FocusMove move) {
    const int n = static_cast<int>(list.size());
    const bool backwards = move == FocusMove::previous || move == FocusMove::up || move == FocusMove::left;
    // With no focus yet, backward moves start at the last candidate and all others at the first.
    if (from < 0) return backwards ? list.size() - 1 : 0;
    if (move == FocusMove::next || move == FocusMove::previous) {
        const int step = move == FocusMove::next ? 1 : -1;
        // Wraps both ways: with 4 candidates, previous from 0 gives (0 - 1 + 4) % 4 = 3.
        return static_cast<size_t>((from + step + n) % n);
    }
    const int found = nearestInDirection(list, static_cast<size_t>(from), move);
    if (found >= 0) return static_cast<size_t>(found);
    // Nothing lies that way: reading order goes on, wrapping round.
    const int step = backwards ? -1 : 1;
    return static_cast<size_t>((from + step + n) % n);
}

std::wstring captionOf(NButton& button) {
    std::wstring text;
    if (sButton* look = button.currentState())
        if (look->label && textboxText(*look->label, text) && !text.empty()) return text;
    return button.getName();
}

void focusOn(const EntityPtr& target) {
    Game& game = target->game;
    FocusState& s = focus(game);
    const EntityPtr previous = s.focused.lock();
    s.focused = target;
    s.shown = true;
    // The ring moves, so a redraw is requested even for a slider.
    redraw::markChanged(game);
    if (previous && previous != target && isButton(*previous))
        leaveFocusLook(static_cast<NButton&>(*previous));
    NHelper::OutputDebugStringN(Severity::info, L"[Focus] on %s \n", target->getName().c_str());
    if (!isButton(*target)) return;
    NButton& button = static_cast<NButton&>(*target);
    // The observer hears only buttons' captions; sliders are focused silently.
    if (!button.hasRunningTweens()) button.showImage(1); // the hover look, as the mouse shows it
    if (observer()) observer()(captionOf(button));
}

// The focused entity while it can still take input; the focus is dropped otherwise.
// Where the entity stands among the candidates; -1 when it is not one.
int indexOf(const Candidates& list, const EntityPtr& entity) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].entity == entity) return static_cast<int>(i);
    return -1;
}

EntityPtr liveFocus(Game& game, const Candidates& candidates) {
    FocusState& s = focus(game);
    EntityPtr current = s.focused.lock();
    // Keeps the focus only while its entity still exists and is a candidate this time.
    if (current && indexOf(candidates, current) >= 0) return current;
    // A redraw is requested only when something was focused or the ring was shown, so idle calls
    // request none.
    if (current || s.shown) redraw::markChanged(game);
    s.focused.reset();
    s.shown = false;
    return nullptr;
}

Candidates gatherCandidates(Game& game, NovelState& vars) {
    Candidates list;
    if (!vars.gameMode) return list;
    const int state = currentParserState(game);
    const sf::FloatRect area = sceneArea(game);
    for (const EntityPtr& e : vars.entities.inputs())
        if (takesInput(*e, vars, state, area)) list.push_back({e, boundsOf(e)});
    std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
        // Positions are rounded so sub-pixel differences do not split one row.
        const long ta = std::lround(a.bounds.top), tb = std::lround(b.bounds.top);
        if (ta != tb) return ta < tb;
        const long la = std::lround(a.bounds.left), lb = std::lround(b.bounds.left);
        if (la != lb) return la < lb;
        // At the same rounded place the higher layer comes first.
        return a.entity->getLayer() > b.entity->getLayer();
    });
    return list;
}

EntityPtr shownFocus(Game& game) {
    NovelState* vars = game.SysVars();
    if (!focus(game).shown || !vars) return nullptr;
    // Candidates are gathered anew on each call, so a focus that stopped taking input is dropped
    // here.
    return liveFocus(game, gatherCandidates(game, *vars));
}

} // namespace

void setFocusObserver(FocusObserver captionObserver) {
    observer() = captionObserver;
}

std::vector<EntityPtr> focusCandidates(Game& game, NovelState& vars) {
    std::vector<EntityPtr> list;
    for (const Candidate& c : gatherCandidates(game, vars))
        list.push_back(c.entity);
    return list;
}

bool moveFocus(Game& game, FocusMove move) {
    NovelState* vars = game.SysVars();
    if (!vars) return false;
    const Candidates list = gatherCandidates(game, *vars);
    const bool wasShown = focus(game).shown;
    // Called before the empty check so a stale focus is cleared even when nothing remains to
    // focus.
    const EntityPtr current = liveFocus(game, list);
    if (list.empty()) return false;
    // The focused entity is kept but the ring is hidden, as hideFocusRing leaves it: the key shows
    // it without moving.
    if (current && !wasShown) { // the first focus key shows where the focus is
        focusOn(current);
        return true;
    }
    const int from = current ? indexOf(list, current) : -1;
    focusOn(list[nextIndex(list, from, move)].entity);
    return true;
}

bool activateFocus(Game& game) {
    const EntityPtr current = shownFocus(game);
    if (!current) return false;
    NHelper::OutputDebugStringN(Severity::info, L"[Focus] activate %s \n", current->getName().c_str());
    if (isButton(*current)) pressFocusedButton(static_cast<NButton&>(*current));
    // Returns false only when no shown focus exists.
    return true; // a focused slider takes the key without an action
}

bool stepFocusedSlider(Game& game, int direction) {
    const EntityPtr current = shownFocus(game);
    if (!current || current->getNType() != NTYPE_TRACKBAR) return false;
    static_cast<NTrackbar&>(*current).stepBy(direction);
    redraw::markChanged(game);
    return true;
}

bool focusKeyPressed(Game& game, sf::Keyboard::Key key, bool shift) {
    switch (key) {
    case sf::Keyboard::Tab:
        return moveFocus(game, shift ? FocusMove::previous : FocusMove::next);
    case sf::Keyboard::Up:
        return moveFocus(game, FocusMove::up);
    case sf::Keyboard::Down:
        return moveFocus(game, FocusMove::down);
    case sf::Keyboard::Left:
        // Left and Right step a focused slider; only when the focus is not a slider do they move
        // the focus.
        return stepFocusedSlider(game, -1) || moveFocus(game, FocusMove::left);
    case sf::Keyboard::Right:
        return stepFocusedSlider(game, 1) || moveFocus(game, FocusMove::right);
    case sf::Keyboard::Enter:
    case sf::Keyboard::Space:
        return activateFocus(game);
    default:
        return false;
    }
}

bool focusRingShown(Game& game) {
    return focus(game).shown;
}

void hideFocusRing(Game& game) {
    FocusState& s = focus(game);
    if (!s.shown) return;
    // The focused entity is kept, so the next focus key shows the ring on it again.
    s.shown = false;
    redraw::markChanged(game);
}

bool dismissFocusRing(Game& game) {
    if (!shownFocus(game)) return false;
    NHelper::OutputDebugStringN(Severity::info, L"[Focus] ring put away \n");
    hideFocusRing(game);
    return true;
}

bool holdsFocus(const NEntity& entity) {
    Game& game = entity.game;
    const FocusState& s = focus(game);
    // Compared by address, and only while the ring is shown.
    return s.shown && s.focused.lock().get() == &entity;
}

void drawFocusRing(Game& game, sf::RenderTarget& target) {
    if (!focus(game).shown) return;
    const EntityPtr current = shownFocus(game);
    if (!current) return;
    std::string colourText;
    int32_t width = 0;
    config::readGameSettingText("focusRingColour", colourText);
    // Width is 3 when the setting is missing or not positive, and at most 16.
    if (!config::readGameSetting("focusRingWidth", width) || width <= 0) width = 3;
    width = std::min(width, 16);
    sf::Color colour(255, 200, 0);
    if (!colourText.empty()) {
        // An unset colour keeps the default orange (255, 200, 0).
        const auto rgb = NHelper::parseRGB({NHelper::s2ws(colourText)});
        colour = sf::Color(static_cast<sf::Uint8>(rgb[0]), static_cast<sf::Uint8>(rgb[1]),
                           static_cast<sf::Uint8>(rgb[2]));
    }
    const sf::FloatRect r = boundsOf(current);
    sf::RectangleShape ring({r.width, r.height});
    ring.setPosition(r.left, r.top);
    ring.setFillColor(sf::Color::Transparent);
    ring.setOutlineColor(colour);
    ring.setOutlineThickness(static_cast<float>(width)); // outside the entity: its look stays whole
    target.draw(ring);
}

// Unlike hideFocusRing this also drops the entity and requests no redraw.
void forgetFocus(Game& game) {
    FocusState& s = focus(game);
    s.focused.reset();
    s.shown = false;
}

} // namespace qle::play
