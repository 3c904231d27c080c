// The per-frame part of the flow commands: due timers run their command lines, and a movie wait that no
// movie can end any more is released.
#include <algorithm>

#include "entities/Entity.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "play/Input.h"
#include "entities/EntityRegistry.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {
bool runningMessageBoxScript(Game& game, const NovelState& vars) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0 || vars.msgboxScript.empty()) return false;
    return stack->back()->scriptName == vars.msgboxScript;
}
} // namespace

void runTimers(Game& game) {
    NovelState* vars = game.SysVars();
    if (!vars) return;
    if (!vars->gameMode) {
        vars->timers.clear();
        return;
    }
    if (vars->timers.empty() || runningMessageBoxScript(game, *vars)) return;
    const int64_t now = platform::nowMs();
    for (NovelTimer& timer : vars->timers) {
        const int64_t passed = now - timer.start;
        if (passed < timer.duration) continue;
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[UpdateEntities] exec timer func. name:%s, passedDuration:%ims \n",
                                    timer.name.c_str(), static_cast<int>(passed));
        timer.fired = true;
        timer.start = now;
        TriggerParseExec(game, timer.command);
    }
    auto& timers = vars->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [](const NovelTimer& t) { return t.fired && !t.repeat; }),
                 timers.end());
}

void releaseOrphanMovieWait(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    const NovelState* vars = game.SysVars();
    if (!stack || stack->size() == 0 || !vars || !vars->gameMode) return;
    const std::shared_ptr<Parser> parser = stack->back();
    const uint8_t state = parser->getState();
    if ((state != WAIT_MOVIE_FIN && state != WAIT_MOVIE_FIN_USER_CAN_END) || movieEntityPresent(game)) return;
    NHelper::OutputDebugStringN(
        Severity::warning, L"WARNING: (UpdateEntities) waiting for a movie that does not exist. continue \n");
    parser->setState(PARSE_CONT);
}

} // namespace qle::play
