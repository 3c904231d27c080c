#include "play/SkipRead.h"

#include <memory>

#include <SFML/Graphics/RenderWindow.hpp>

#include "entities/Backlog.h"
#include "entities/Entity.h"
#include "entities/EntityPasses.h"
#include "entities/TextboxAccess.h"
#include "platform/Clock.h"
#include "play/Input.h"
#include "play/Play.h"
#include "script/NParser.h"
#include "services/Game.h"

namespace qle::play {

namespace {

struct SkipEverythingPart {
    bool value = false;
};
bool& skipEverythingOf(Game& game) {
    return game.part<SkipEverythingPart>().value;
}

// The state the reading step may go on with: a live game, no save slot being written or read.
NovelState* readableState(Game& game) {
    NovelState* state = game.SysVars();
    if (!state || state->gameOver || state->saveLoadStatus != SaveLoadStatus::idle || !game.pRenderWindow ||
        !game.pRenderWindow->isOpen())
        return nullptr;
    return state;
}

bool skipping(Game& game, NovelState& state) {
    if (skipEverythingOf(game) && state.textReadMethod != ReadMethod::skip)
        state.textReadMethod = ReadMethod::skip;
    return state.textReadMethod == ReadMethod::skip;
}

void readOnce(Game& game) {
    ApplyTextreadMethod(game);
    if (qle::NParser* stack = game.PeekParserStack()) stack->stepFrame();
}

// Where the current parser stands; skip went on when this changed.
struct Position {
    const Parser* parser = nullptr;
    size_t depth = 0;
    int line = 0;
    uint8_t state = 0;
    bool atEnd = false; // the parser found no further line
    bool operator==(const Position& o) const {
        return parser == o.parser && depth == o.depth && line == o.line && state == o.state;
    }
};

Position position(Game& game) {
    Position p;
    const qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return p;
    const std::shared_ptr<Parser> current = stack->back();
    p.parser = current.get();
    p.depth = stack->size();
    p.line = current->readlineno;
    p.state = current->getState();
    p.atEnd = current->isAtEnd();
    return p;
}

// What the frame's entity pass does between two pages, without what needs the window: no events came in
// since the frame's own pass offered the hover, so the mouse look is still right (and asking the X server
// for the focus and the pointer on every page would cost more than reading it).
void updateBetweenPages(Game& game) {
    updateLayeredEntities(game);
    updateCameraEntity(game);
    updateBacklogEntity(game);
    runTimers(game);
    releaseOrphanMovieWait(game);
}

} // namespace

bool applySkipRead(Game& game, NovelState& state) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return false;
    const EntityPtr box = currentTextbox(state);
    if (box && textboxIsFlowing(*box)) return false;
    const std::shared_ptr<Parser> parser = stack->back();
    // The main script at its end has nothing left to read: releasing it on every update only logged the
    // attempt (three lines an update, megabytes a minute, while the game sat at its end in skip mode). A
    // called script at its end is released, so that it returns to its caller.
    if (stack->size() == 1 && parser->isAtEnd()) return false;
    const uint8_t s = parser->getState();
    if (s != PARSE_FIN && s != SYNC_EXEC) return false;
    parser->setState(PARSE_CONT);
    return true;
}

void stepReading(Game& game) {
    NovelState* state = readableState(game);
    if (!state) return;
    skipping(game, *state);
    readOnce(game);
    const int64_t start = platform::nowMs();
    // A driven clock stands still within an update: the budget is then a number of pages, the same in a
    // recording and its replay.
    const bool driven = platform::clockIsDriven();
    for (int pages = 0; driven ? pages < kDrivenSkipPages : platform::nowMs() - start < kSkipBudgetMs;
         ++pages) {
        if (!(state = readableState(game)) || !skipping(game, *state)) return;
        const Position before = position(game);
        updateBetweenPages(game);
        game.runQueuedTasks();
        if (!(state = readableState(game))) return;
        // Skip shows a text whole as soon as it is drawn; no frame is drawn between pages here.
        if (const EntityPtr box = currentTextbox(*state)) textboxStopFlow(*box);
        // Skip goes on while it releases a stop; a script at its end is released every time and reads
        // nothing.
        const bool released = applySkipRead(game, *state);
        if (qle::NParser* stack = game.PeekParserStack()) stack->stepFrame();
        if (!released) return; // waiting for something skip does not pass
        const Position after = position(game);
        if (after == before && (!after.parser || after.atEnd)) return;
    }
}

void setSkipEverything(Game& game, bool on) {
    skipEverythingOf(game) = on;
}

bool skipEverything(Game& game) {
    return skipEverythingOf(game);
}

} // namespace qle::play
