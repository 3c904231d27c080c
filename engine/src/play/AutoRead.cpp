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
// What auto reading keeps between frames: when the current page's wait began, whether it must begin again,
// and what runs before it continues a stopped script.
struct AutoReading {
    int64_t timerStart = 0;
    bool restart = true;
    AutoAdvanceHook hook = nullptr;
};

AutoReading& readingOf(Game& game) {
    return game.part<AutoReading>();
}

// True when nothing is flowing: no current textbox, or one whose flow has finished.
bool textFinished(NovelState& state) {
    const EntityPtr box = currentTextbox(state);
    return !box || !textboxIsFlowing(*box);
}
} // namespace

AutoAdvanceHook autoAdvanceHook(Game& game) {
    return readingOf(game).hook;
}

void setAutoAdvanceHook(Game& game, AutoAdvanceHook hook) {
    readingOf(game).hook = hook;
}

void applyAutoRead(Game& game, NovelState& state) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return;
    const std::shared_ptr<Parser> parser = stack->back();
    const bool stopped = parser->getState() == PARSE_FIN;
    if (!textFinished(state) || !stopped) {
        readingOf(game).restart =
            true; // every stop gets the whole wait, even when the reader moved on by hand
        return;
    }
    const int64_t now = platform::nowMs();
    if (readingOf(game).restart) readingOf(game).timerStart = now;
    const int64_t passed = now - readingOf(game).timerStart;
    if (passed < state.sysAutoWait) {
        readingOf(game).restart = false;
        return;
    }
    if (voicePlaying(game)) return; // the line is still being spoken
    if (readingOf(game).hook) readingOf(game).hook(game);
    NHelper::OutputDebugStringN(Severity::info, L"TEXT AUTO. PARSE CONT. TIME PASSED:%fms \n",
                                static_cast<double>(passed));
    parser->setState(PARSE_CONT);
    readingOf(game).restart = true;
}

} // namespace qle::play
