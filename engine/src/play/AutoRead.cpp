#include "play/AutoRead.h"

#include "entities/AudioOps.h"
#include "entities/Entity.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "entities/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {
struct TimerStartPart {
    int64_t value = 0;
};
int64_t& timerStartOf(Game& game) {
    return game.part<TimerStartPart>().value;
}
struct RestartPart {
    bool value = true;
};
bool& restartOf(Game& game) {
    return game.part<RestartPart>().value;
}
struct HookPart {
    AutoAdvanceHook value = nullptr;
};
AutoAdvanceHook& hookOf(Game& game) {
    return game.part<HookPart>().value;
}

// True when nothing is flowing: no current textbox, or one whose flow has finished.
bool textFinished(NovelState& state) {
    const EntityPtr box = currentTextbox(state);
    return !box || !textboxIsFlowing(*box);
}
} // namespace

AutoAdvanceHook autoAdvanceHook(Game& game) {
    return hookOf(game);
}

void setAutoAdvanceHook(Game& game, AutoAdvanceHook hook) {
    hookOf(game) = hook;
}

void applyAutoRead(Game& game, NovelState& state) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return;
    const std::shared_ptr<Parser> parser = stack->back();
    const bool stopped = parser->getState() == PARSE_FIN;
    if (!textFinished(state) || !stopped) {
        restartOf(game) = true; // every stop gets the whole wait, even when the reader moved on by hand
        return;
    }
    const int64_t now = platform::nowMs();
    if (restartOf(game)) timerStartOf(game) = now;
    const int64_t passed = now - timerStartOf(game);
    if (passed < state.sysAutoWait) {
        restartOf(game) = false;
        return;
    }
    if (voicePlaying(game)) return; // the line is still being spoken
    if (hookOf(game)) hookOf(game)(game);
    NHelper::OutputDebugStringN(Severity::info, L"TEXT AUTO. PARSE CONT. TIME PASSED:%fms \n",
                                static_cast<double>(passed));
    parser->setState(PARSE_CONT);
    restartOf(game) = true;
}

} // namespace qle::play
