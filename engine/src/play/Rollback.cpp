#include "play/Rollback.h"

#include <algorithm>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entities/Backlog.h"
#include "entities/Entity.h"
#include "entities/EntityRegistry.h"
#include "play/SlotData.h"
#include "play/SlotWrite.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Where the story waits: the same key twice in a row is the same page. The parser is known by its serial:
// a helper script called for each line is a new parser each time, often at the address of the last one.
struct PageKey {
    uint64_t parser = 0;
    size_t depth = 0;
    int line = 0;
    uint8_t state = 0;
    bool operator==(const PageKey& o) const {
        return parser == o.parser && depth == o.depth && line == o.line && state == o.state;
    }
};

struct Page {
    PageKey key;
    std::string document;
    size_t backlogLines = 0;
};

struct History {
    const NovelState* owner = nullptr; // the pages belong to this state (the editor's copy has none)
    std::deque<Page> pages;
    uint32_t outsideEffects = 0;
    bool skipSeen = false; // skipping: the page the last reading step stopped at
    PageKey skipKey;
    const wchar_t* lastRefusal = nullptr;  // said once while it repeats: each wheel turn asks again
    const NovelState* refusedIn = nullptr; // the state it was said for (a new game says it again)
};

struct HistoryPart {
    History value{};
};
History& historyOf(Game& game) {
    return game.part<HistoryPart>().value;
}

void logInfo(const wchar_t* text) {
    NHelper::OutputDebugStringN(Severity::info, L"%s", text);
}

// The key of the page the story stands at; false when it stands at none (reading, waiting for time or a
// movie, a message box or the backlog open, a slot being written or read).
bool currentPage(Game& game, const NovelState& vars, PageKey& key) {
    if (!vars.gameMode || vars.gameOver || vars.saveLoadStatus != SaveLoadStatus::idle ||
        applyingSlot(game) || vars.messageBox.isOpen() || vars.backlogShown.current())
        return false;
    const qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return false;
    const std::shared_ptr<Parser>& top = stack->back();
    const uint8_t state = top->getState();
    if (top->parserType == MSGBOX_SCRIPT || (state != PARSE_FIN && state != WAIT_BUTTON_SELECT)) return false;
    key = {top->serial, stack->size(), top->readlineno, state};
    return true;
}

void keepPage(Game& game, const NovelState& vars, const PageKey& key) {
    SlotDocumentParts parts;
    parts.backlogLines = false;
    parts.lineAnchors = false;
    parts.musicOffset = true;
    parts.logParsers = false;
    Page page;
    page.key = key;
    page.document = buildSlotDocument(game, vars, parts);
    const NBacklog* backlog = vars.entities.pBacklog.get();
    page.backlogLines = backlog ? backlog->lines().size() : 0;
    historyOf(game).pages.push_back(std::move(page));
    historyOf(game).lastRefusal = nullptr; // a new page: a refusal there is news
    // The page shown and the rollbackDepth pages before it.
    while (historyOf(game).pages.size() > static_cast<size_t>(vars.rollbackDepth) + 1)
        historyOf(game).pages.pop_front();
}

// Pages the rollback may no longer reach are dropped: another state's, those before something that acted
// outside the game, all of them when rollback is off or a movie plays.
bool historyUsable(Game& game, NovelState& vars) {
    if (historyOf(game).owner != &vars) {
        historyOf(game).pages.clear();
        historyOf(game).owner = &vars;
        historyOf(game).outsideEffects = vars.outsideEffects;
    }
    if (vars.outsideEffects != historyOf(game).outsideEffects) {
        historyOf(game).outsideEffects = vars.outsideEffects;
        if (!historyOf(game).pages.empty())
            logInfo(L"(rollback) a command acted outside the game: the pages before it are dropped \n");
        historyOf(game).pages.clear();
    }
    if (vars.rollbackDepth <= 0) {
        historyOf(game).pages.clear();
        return false;
    }
    if (vars.gameMode && movieEntityPresent(game)) {
        if (!historyOf(game).pages.empty())
            logInfo(L"(rollback) a movie plays: the pages before it are dropped \n");
        historyOf(game).pages.clear();
        return false;
    }
    return true;
}

// Entities named ~... are left out of a slot (menus are made of them): a page showing one could not be
// shown again as it was (a menu's script would wait for buttons that are not there), so it is not kept.
bool showsUnkeptEntities(const NovelState& vars) {
    for (const auto& [layer, list] : vars.entities.layers())
        for (const EntityPtr& e : list)
            if (!e->getName().empty() && e->getName()[0] == L'~') return true;
    return false;
}

bool isNewest(Game& game, const PageKey& key) {
    return !historyOf(game).pages.empty() && historyOf(game).pages.back().key == key;
}

bool refuse(Game& game, const wchar_t* why) {
    History& history = historyOf(game);
    if (history.refusedIn != game.SysVars()) history.lastRefusal = nullptr;
    history.refusedIn = game.SysVars();
    const wchar_t*& last = history.lastRefusal;
    if (!last || std::wcscmp(last, why) != 0)
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING: (rollback) not rolled back: %s \n", why);
    last = why;
    return false;
}

// The backlog as it was on the page: the running game's lines, cut back to the page's count.
void backlogOfPage(Game& game, const Page& page, SlotData& slot) {
    const NBacklog* backlog = backlogEntity(game);
    if (!backlog) return;
    const std::vector<std::wstring>& lines = backlog->lines();
    const size_t count = std::min(page.backlogLines, lines.size());
    slot.backlogLines.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
    for (const auto& [line, file] : backlog->voices)
        if (line >= 0 && static_cast<size_t>(line) <= count) slot.backlogVoices.emplace(line, file);
}

bool applyPage(Game& game, NovelState& vars, const Page& page) {
    SlotData slot;
    std::wstring why;
    if (!readSlotText(game, page.document, slot, why)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR: (rollback) a kept page cannot be read back: %s. The game goes "
                                    L"on as it was \n",
                                    why.c_str());
        return false;
    }
    backlogOfPage(game, page, slot);
    // The page's variables replace the game's: one made after the page is gone again. Global ('*') values
    // belong to every play and stay.
    for (auto it = vars.variables.begin(); it != vars.variables.end();)
        it = !it->first.empty() && it->first[0] != L'*' ? vars.variables.erase(it) : std::next(it);
    // The pictures and fonts shown now stay loaded while the page's scene is built.
    const auto textures = ResourcePool::liveResources<Texture>();
    const auto fonts = ResourcePool::liveResources<Font>();
    SlotApply how;
    how.finishCalledScripts = false;
    how.keepResources = true;
    how.settleFrames = false;
    applySlot(game, slot, how);
    return true;
}

} // namespace

void notePage(Game& game, bool afterReading) {
    NovelState* vars = game.SysVars();
    if (!vars || !historyUsable(game, *vars)) return;
    PageKey key;
    const bool atPage = currentPage(game, *vars, key);
    if (vars->textReadMethod == ReadMethod::skip) {
        if (!afterReading) return;
        const bool stayed = atPage && historyOf(game).skipSeen && historyOf(game).skipKey == key;
        historyOf(game).skipSeen = atPage;
        historyOf(game).skipKey = key;
        if (!stayed) return;
    } else {
        historyOf(game).skipSeen = false;
        if (!atPage) return;
    }
    if (!isNewest(game, key) && !showsUnkeptEntities(*vars)) keepPage(game, *vars, key);
}

bool rollbackPages(Game& game, int32_t pages) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode) return refuse(game, L"no game is being played");
    if (vars->rollbackDepth <= 0) return refuse(game, L"rollback is off (rollbackDepth 0)");
    if (vars->messageBox.isOpen()) return refuse(game, L"a message box is open");
    if (vars->backlogShown.current()) return refuse(game, L"the backlog is shown");
    if (vars->saveLoadStatus != SaveLoadStatus::idle || applyingSlot(game))
        return refuse(game, L"a save slot is being written or read");
    if (!historyUsable(game, *vars)) return refuse(game, L"a movie is playing");
    PageKey key;
    // The page shown now is the newest kept (taking it now if the frame has not yet), so one step back is
    // the page before it; between pages (a timed wait) one step back is the newest kept page.
    const bool atPage = currentPage(game, *vars, key) && !showsUnkeptEntities(*vars);
    if (atPage && !isNewest(game, key)) keepPage(game, *vars, key);
    std::deque<Page>& kept = historyOf(game).pages;
    const size_t current = atPage ? kept.size() - 1 : kept.size();
    if (current == 0) return refuse(game, L"no earlier page is kept");
    const size_t steps = static_cast<size_t>(std::clamp(pages, 1, 1000));
    const size_t target = current >= steps ? current - steps : 0;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(target) + 1, kept.end());
    NHelper::OutputDebugStringN(Severity::info, L"\nROLLBACK STARTED: %i page(s) back, %i kept before it \n",
                                static_cast<int>(current - target), static_cast<int>(target));
    if (!applyPage(game, *vars, kept.back())) {
        kept.clear();
        return false;
    }
    // The restored page is the newest kept: the frame must not take it again under its new parser.
    if (currentPage(game, *vars, key)) kept.back().key = key;
    // The reader went back to read again: auto reading or skipping would carry the story on at once.
    vars->textReadMethod = ReadMethod::manual;
    historyOf(game).lastRefusal = nullptr;
    NHelper::OutputDebugStringN(Severity::info, L"ROLLBACK COMPLETE \n\n");
    return true;
}

void forgetPages(Game& game) {
    historyOf(game).pages.clear();
    historyOf(game).skipSeen = false;
}

size_t keptPages(Game& game) {
    return historyOf(game).pages.size();
}

size_t keptBytes(Game& game) {
    size_t bytes = 0;
    for (const Page& page : historyOf(game).pages)
        bytes += page.document.size();
    return bytes;
}

} // namespace qle::play
