// Autoplay through choices and message boxes. A choice is the current script waiting for a button choice
// with choice buttons (not system buttons) on screen; a message box is the message-box script waiting for
// its answer buttons (msgvar yes, msgvar no). Once the buttons have stopped fading in, the scene is written
// as a screenshot and one of them is clicked as the mouse would: the n-th in reading order (top to bottom,
// then left to right) when the run named it for this choice or box (both are numbered in one row), else the
// first for a choice and the yes button for a box (a player who asked to save, load or quit confirms).
// Each is reported for the run's summary with its script, line and the picked button's caption.
#include "play/AutoplayChoice.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "entities/Button.h"
#include "entities/Textbox.h"
#include "play/AutoRead.h"
#include "play/Input.h"
#include "play/Play.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Updates a choice waits at most for its buttons to finish fading in.
constexpr int kMaxSettleUpdates = 6000;
// A scene with nothing left to draw presents no further frame (a message box's buttons that do not fade
// in): after this many updates with no change pending, the frame already presented shows the buttons.
constexpr int kQuietSettleUpdates = 100;

struct ChoiceState {
    std::vector<int> picks; // 1-based, one per choice met
    std::vector<std::wstring> report;
    int updatesWaiting = 0;
    int64_t presentedAtStart = -1; // frames presented when the wait was first seen
    std::mutex mutex;
};

ChoiceState& choices() {
    static ChoiceState* const state = new ChoiceState();
    return *state;
}

std::shared_ptr<Parser> topParser(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    return stack && stack->size() > 0 ? stack->back() : nullptr;
}

bool answersTheWait(const NButton& button, bool box) {
    if (box) return button.triggerType == TRIGGER_MSGVAR;
    return !button.isSysButton && button.triggerType != TRIGGER_NOACTION;
}

// The buttons a click would end the choice (or answer the box) with, in reading order.
std::vector<std::shared_ptr<NButton>> choiceButtons(NovelState& vars, bool box) {
    std::vector<std::shared_ptr<NButton>> out;
    for (const EntityPtr& e : vars.entities.inputs()) {
        if (!e || e->getNType() != NTYPE_BUTTON || e->isHidden()) continue;
        auto button = std::static_pointer_cast<NButton>(e);
        if (!answersTheWait(*button, box) || buttonBlockedByRegion(*button)) continue;
        if (!button->getCurActiveEntity()) continue;
        out.push_back(button);
    }
    auto top = [](const std::shared_ptr<NButton>& b) { return b->getCurActiveEntity()->getGlobalBounds(); };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        const sf::FloatRect ra = top(a), rb = top(b);
        if (std::abs(ra.top - rb.top) >= 4.f) return ra.top < rb.top;
        return ra.left < rb.left;
    });
    return out;
}

std::wstring captionOf(NButton& button) {
    sButton* s = button.currentState();
    if (s && s->label) {
        std::wstring text = s->label->getCurrentTextState().getString().toWideString();
        std::replace(text.begin(), text.end(), L'\n', L' ');
        if (!text.empty()) return text;
    }
    return button.getName();
}

// 1-based: the yes button of a box, else the first.
int defaultPick(const std::vector<std::shared_ptr<NButton>>& buttons, bool box) {
    for (size_t i = 0; box && i < buttons.size(); ++i)
        if (buttons[i]->msgvarYes) return static_cast<int>(i + 1);
    return 1;
}

void takeChoice(Game& game, const Parser& parser, std::vector<std::shared_ptr<NButton>>& buttons, bool box) {
    ChoiceState& c = choices();
    const size_t number = c.report.size() + 1;
    const int fallback = defaultPick(buttons, box);
    const int asked = number <= c.picks.size() ? c.picks[number - 1] : fallback;
    const bool fits = asked >= 1 && static_cast<size_t>(asked) <= buttons.size();
    const size_t pick = static_cast<size_t>(fits ? asked : fallback);
    if (const AutoAdvanceHook shot = autoAdvanceHook(game)) shot(game); // the choice as the player sees it
    NButton& button = *buttons[pick - 1];
    std::wstring line = L"choice " + std::to_wstring(number) + L" at " + parser.scriptName + L":" +
                        std::to_wstring(parser.readlineno) + L": picked " + std::to_wstring(pick) + L" of " +
                        std::to_wstring(buttons.size()) + L" \"" + captionOf(button) + L"\"";
    if (!fits) line += L" (asked for " + std::to_wstring(asked) + L", which is not there)";
    if (box) {
        const NovelState* vars = game.SysVars();
        std::wstring question = vars ? vars->messageBox.question : std::wstring();
        if (question.size() >= 2 && question.front() == L'"' && question.back() == L'"')
            question = question.substr(1, question.size() - 2);
        line += L" (message box \"" + question + L"\")";
    }
    NHelper::OutputDebugStringN(Severity::info, L"[Autoplay] %s \n", line.c_str());
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.report.push_back(line);
    }
    clickButtonDirectly(button);
}

} // namespace

void stepAutoplayChoice(Game& game) {
    ChoiceState& c = choices();
    NovelState* vars = game.SysVars();
    const std::shared_ptr<Parser> parser = topParser(game);
    const int waiting = parser ? parser->getState() : 0;
    if (!vars || (waiting != WAIT_BUTTON_SELECT && waiting != WAIT_MSGBOX_SELECT)) {
        c.updatesWaiting = 0;
        c.presentedAtStart = -1;
        return;
    }
    const bool box = waiting == WAIT_MSGBOX_SELECT;
    std::vector<std::shared_ptr<NButton>> buttons = choiceButtons(*vars, box);
    if (buttons.empty()) return; // a choice made of timers or system buttons only: the game decides
    if (c.presentedAtStart < 0) c.presentedAtStart = frameStats(game).framesPresented;
    ++c.updatesWaiting;
    // The screenshot shows the choice only once a frame has presented the scene with its buttons (frames
    // are paced: several updates pass between two drawn frames) and they stopped fading in.
    const bool fading =
        std::any_of(buttons.begin(), buttons.end(), [](const auto& b) { return b->hasRunningTweens(); });
    const bool presented =
        frameStats(game).framesPresented > c.presentedAtStart + 1 || c.updatesWaiting > kQuietSettleUpdates;
    const bool drawn = presented && !redraw::changePending(game);
    if ((!drawn || fading) && c.updatesWaiting < kMaxSettleUpdates) return;
    c.updatesWaiting = 0;
    c.presentedAtStart = -1;
    takeChoice(game, *parser, buttons, box);
}

} // namespace qle::play

QL_EXPORT void setAutoplayChoices(const int* picks, int count) {
    qle::play::ChoiceState& c = qle::play::choices();
    c.picks.assign(picks && count > 0 ? picks : nullptr, picks && count > 0 ? picks + count : nullptr);
}

QL_EXPORT int fillAutoplayChoices(wchar_t* buffer, int capacity) {
    qle::play::ChoiceState& c = qle::play::choices();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (buffer && capacity > 0) {
        std::wstring all;
        for (const std::wstring& line : c.report)
            all += line + L"\n";
        const size_t n = std::min(all.size(), static_cast<size_t>(capacity - 1));
        all.copy(buffer, n);
        buffer[n] = L'\0';
    }
    return static_cast<int>(c.report.size());
}
