/*
 * Keeps the dialogue text as a list of already wrapped lines (m_lines), the voices keyed by the
 * line their paragraph starts on (voices), and a page window given by lastLine, the index one past
 * the last visible line, and displayLines, the number of rows in a page. pushNewLine lays out only
 * the new text through appendLaidOut. scroll and scrollToRatio move lastLine and rebuild the page
 * with buildPage, which also moves the slider ball. attach binds the text box named in the novel
 * state the first time it is needed, and Draw paints the page in that box's place.
 */
#include "entities/Backlog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "entities/Button.h"
#include "entities/EntityDraw.h"
#include "entities/EntityOps.h"
#include "entities/EntityRegistry.h"
#include "entities/TextboxAccess.h"
#include "services/Game.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Both ordinary and backlog text boxes are accepted, because Update later turns the attached box
// into a backlog text box.
bool isTextboxType(const EntityPtr& e) {
    return e && (e->getNType() == NTYPE_TEXTBOX || e->getNType() == NTYPE_BACKLOG_TEXTBOX);
}

bool backlogShownNow(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->backlogShown.current();
}

void setBacklogShown(Game& game, bool shown) {
    if (NovelState* vars = game.SysVars()) vars->backlogShown.set(shown, false);
}

// Closing the backlog lets a script that was merely reading go on; a wait for the reader's click or for a
// button, message box, movie or text input is the player's to answer and stays.
void resumeParserAfterClose(Game& game) {
    LineContext& lines = game.Lines();
    const int state = lines.currentState();
    // This relies on the waits the player must answer being numbered at WAIT_BUTTON_SELECT or
    // above; a negative state or PARSE_FIN is left alone as well.
    if (state < 0 || state == PARSE_FIN || state >= WAIT_BUTTON_SELECT) return;
    lines.continueCurrent();
}

std::wstring speakerName(Game& game) {
    const std::wstring name = variables::getVariableValue(game, L"backlogName");
    // A missing variable gives an empty name, and pushNewLine then writes no speaker line.
    return name == variables::kMissing ? std::wstring() : name;
}

} // namespace

NTextbox* NBacklog::attach(const wchar_t* caller) {
    // The box already recorded at the current line wins; the novel state is only consulted when
    // there is none.
    if (const TextboxPtr& box = m_pNTextbox.currentAtLine()) return box.get();
    NovelState* vars = game.SysVars();
    if (!vars) return nullptr;
    const EntityPtr& found = vars->entities.find(vars->backlogTextareaName.currentAtLine());
    if (!isTextboxType(found)) {
        if (caller)
            NHelper::OutputDebugStringN(
                Severity::warning,
                L"WARNING. (NBacklog::pushNewLine) backlog textarea not assigned and not in sysvars \n");
        return nullptr;
    }
    auto box = std::static_pointer_cast<NTextbox>(found);
    // Once attached, the box is hidden.
    box->setVisible(false);
    // When set refuses the box, the box is recorded at the main line instead.
    if (!m_pNTextbox.set(box, false)) m_pNTextbox.setAt(mainLine(game), box);
    if (caller)
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING: (%s) FOR SOME REASON BACKLOG TEXTAREA NOT SET, BUT SET IN SYSVARS: ATTACHED \n",
            caller);
    return box.get();
}

void NBacklog::pushNewLine(const std::wstring& line, bool newParagraph) {
    if (line.empty()) return;
    NTextbox* box = attach(L"NBacklog::pushNewLine");
    if (!box) return;
    // Outside game mode each push throws away the whole text, not just this line.
    if (!inGameMode(game)) { // the backlog is only kept while a game is played
        m_lines.clear();
        return;
    }
    // Example: lines {"a"}, a new paragraph "b" with backlogName "X" gives {"a", "", "X", "b"}: an
    // empty separator line, then "X\nb" split at its line feed. The very first line gets no
    // separator.
    if (newParagraph || m_lines.empty()) {
        std::wstring entry = line;
        const std::wstring speaker = newParagraph ? speakerName(game) : std::wstring();
        if (!speaker.empty()) entry = speaker + L'\n' + line;
        if (!m_lines.empty()) m_lines.emplace_back();
        appendLaidOut(*box, std::wstring(), entry);
        return;
    }
    // A continuation takes the last line back out and lays it out again with the new text behind
    // it. For example, "Hello" plus " there" may come back as one line or as "Hello" and "there"
    // once it wraps.
    std::wstring last = std::move(m_lines.back());
    m_lines.pop_back();
    appendLaidOut(*box, last, line);
}

// Lays text out behind seed (a line that is already in place, or nothing) with the box's settings and
// appends the resulting lines. Lines before seed are already wrapped and are not touched again.
void NBacklog::appendLaidOut(NTextbox& box, const std::wstring& seed, const std::wstring& text) {
    const sTextbox& settings = box.getCurrentTextState();
    sTextbox scratch;
    // Only the sf::Text part is copied, then the font, width and wrap mode; seed becomes the
    // string so that wrapping carries on from the seed's end.
    static_cast<sf::Text&>(scratch) = settings;
    scratch.setFont(settings.getFontResource());
    scratch.width = settings.width;
    scratch.wordWrap = settings.wordWrap;
    scratch.setString(seed);
    std::wstring laid;
    // Vertical boxes page by the script's own line breaks; a box without a font cannot measure.
    if (!settings.textVertical && scratch.hasFont() &&
        (settings.wordWrap ? layoutWordWrap(scratch, text, false, false)
                           : layoutLetterWrap(scratch, text, false, false)))
        laid = scratch.getString().toWideString();
    else
        laid = seed + text;
    // Each segment is pushed, including empty ones: "a\n" gives "a" and "".
    size_t start = 0;
    while (true) {
        const size_t brk = laid.find(L'\n', start);
        m_lines.push_back(laid.substr(start, brk == std::wstring::npos ? std::wstring::npos : brk - start));
        if (brk == std::wstring::npos) break;
        start = brk + 1;
    }
}

void NBacklog::addVoice(const std::wstring& file) {
    // A new paragraph begins after the empty separator line. With 3 lines the separator goes to
    // index 3 and the text to 4, so the key is size + 1. Into an empty backlog the first paragraph
    // starts at 0.
    const int32_t key = m_lines.empty() ? 0 : static_cast<int32_t>(m_lines.size()) + 1;
    voices.emplace(key, file); // a paragraph keeps its first voice
}

std::pair<int32_t, std::wstring> NBacklog::getVoiceEntry(int32_t i) const {
    // top is the first visible line. Example: lastLine 20 and displayLines 10 give top 10; with
    // voices at 4, 12 and 15, i = 1 returns (5, the voice at 15).
    const int32_t top = std::max(lastLine - displayLines, 0);
    auto it = voices.lower_bound(top);
    for (int32_t k = 0; k < i && it != voices.end(); ++k)
        ++it;
    // A negative i, or a voice that lies at or past the page's end, gives (-1, "").
    if (i >= 0 && it != voices.end() && it->first < top + displayLines) return {it->first - top, it->second};
    return {-1, std::wstring()};
}

void NBacklog::scroll(const std::wstring& direction, bool fromInput) {
    // The page size is measured on the first scroll.
    if (displayLines == -1) measureRows(attach(nullptr));
    const int32_t n = static_cast<int32_t>(m_lines.size());
    // Voice keys at or past the line count are removed, so only voices of lines already in the
    // backlog remain.
    voices.erase(voices.lower_bound(n), voices.end());
    if (direction == L"up") {
        // Opening, or scrolling an empty backlog, shows the end: lastLine becomes the line count.
        if (!backlogShownNow(game) || n == 0) {
            lastLine = n;
            setBacklogShown(game, true);
        } else if (displayLines < lastLine) {
            --lastLine;
        }
    } else if (lastLine < n) {
        ++lastLine;
    } else if (fromInput) {
        setBacklogShown(game, false);
        resumeParserAfterClose(game);
    }
    if (NTextbox* box = attach(nullptr)) buildPage(*box);
}

// The visible page into pageState, shown at once, and recorded as the box's state at the main line so the
// box's history holds one page, not one per scroll step.
void NBacklog::buildPage(NTextbox& box) {
    pageState = box.getCurrentTextState();
    const int32_t n = static_cast<int32_t>(m_lines.size());
    const int32_t top = std::max(lastLine - std::max(displayLines, 0), 0);
    const int32_t end = std::min(top + std::max(displayLines, 0), n);
    m_page.clear();
    for (int32_t i = top; i < end; ++i) {
        if (i > top) m_page += L'\n';
        m_page += m_lines[static_cast<size_t>(i)];
    }
    pageState.setString(m_page);
    pageState.textSpeed = 0;
    if (pageState.textVertical) layoutVertical(pageState, m_page, true);
    auto& history = box.m_TextStates.map();
    // Later entries are erased, so this page becomes the box's latest state; the key is never
    // before the box's first recorded line.
    const int32_t key = std::max(mainLine(game), box.m_TextStates.firstLine());
    history.erase(history.upper_bound(key), history.end());
    history[key] = pageState;
    placeScrollbarBall();
}

namespace {
// When the backlog last jumped.
struct BacklogJump {
    float last = 0.f;
};
} // namespace

void NBacklog::scrollToRatio(float ratio, const std::wstring& direction) {
    // One value per game, kept as a part of the game.
    float& lastJump = game.part<BacklogJump>().last; // shared by every backlog of the game
    const int32_t n = static_cast<int32_t>(m_lines.size());
    // Example: 110 lines, displayLines 10 and ratio 0.5 give (100 × 0.5) + 10 = 60. A ratio of
    // 0.97 or more snaps to the end.
    int32_t target = displayLines == -1
                         ? 0
                         : static_cast<int32_t>(static_cast<float>(n - displayLines) * ratio) + displayLines;
    if (ratio >= 0.97f) target = n;
    // Small slider moves, under 0.03 since the last jump, are ignored unless they reach the end;
    // this damps repeated rebuilds.
    if (std::fabs(ratio - lastJump) >= 0.03f || target == n) {
        const int32_t from = lastLine;
        const bool up = direction == L"up";
        // Each step goes through scroll, so a target behind the start in the given direction gives
        // zero or negative steps and no movement.
        const int32_t steps = up ? from - target : target - from;
        for (int32_t i = 0; i < steps; ++i)
            scroll(up ? L"up" : direction, false);
        lastJump = ratio;
        NHelper::OutputDebugStringN(Severity::info, L"backlog final display line:%d (per:%f) - rendered \n",
                                    lastLine, static_cast<double>(ratio));
    }
    NHelper::OutputDebugStringN(Severity::info, L"backlog final display line:%d (per:%f) \n", lastLine,
                                static_cast<double>(ratio));
}

float NBacklog::getScrollRatio() {
    if (!backlogShownNow(game)) return 0.f;
    const int32_t n = static_cast<int32_t>(m_lines.size());
    // When hidden the ratio is 0; it is 1 when the page is not yet measured, shows the end, or
    // when the whole text fits in one page.
    if (displayLines == -1 || std::max(lastLine, 0) == n || n <= displayLines) return 1.f;
    // This inverts scrollToRatio: 110 lines, displayLines 10 and lastLine 60 give 50 / 100 = 0.5.
    return std::max(static_cast<float>(lastLine - displayLines) / static_cast<float>(n - displayLines), 0.f);
}

void NBacklog::setTextbox(const TextboxPtr& box) {
    if (game.pRenderWindow) ActivateRenderWindow(game);
    if (!m_pNTextbox.set(box, false)) m_pNTextbox.setAt(mainLine(game), box);
}

void NBacklog::setScrollbar(const EntityPtr& ball, float trackTop, float trackLength) {
    scrollbar = ball;
    m_trackTop = trackTop;
    m_trackLength = trackLength;
}

void NBacklog::measureRows(NTextbox* box) {
    if (!box) return;
    const sTextbox& s = box->getCurrentTextState();
    const int32_t spacing = static_cast<int32_t>(s.lineSpacing());
    if (spacing <= 0)
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING. (NBacklog::setVoiceButtons) textarea:%s has no font: no lines fit \n",
            box->getName().c_str());
    // Integer division: a box 300 high with a spacing of 30 holds 10 rows; with no font, 0 rows.
    displayLines = spacing > 0 ? s.height / spacing : 0;
}

std::wstring NBacklog::voiceButtonName(int32_t row) {
    return L"backlog_btn" + std::to_wstring(row);
}

void NBacklog::setVoiceButtons(const std::wstring& normal, const std::wstring& touched) {
    NTextbox* box = attach(nullptr);
    measureRows(box);
    if (normal.empty()) {
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING: normal_btn_filepath: NOT SET \n");
        return;
    }
    const std::wstring hover = touched.empty() ? normal : touched;
    // The touched image also serves as the third image, and when it is empty the normal image
    // serves for all three.
    voiceImages = {normal, hover, hover};
    ButtonRecord button;
    button.images.assign(voiceImages.begin(), voiceImages.end());
    button.x = -1;
    button.y = -1;
    // Above the box; a box already on the topmost layer keeps its buttons on that layer.
    const int32_t boxLayer = box ? box->getLayer() : 0;
    // The check keeps boxLayer + 1 from overflowing.
    button.layer = boxLayer < INT32_MAX ? boxLayer + 1 : boxLayer;
    button.action = L"backlogVoiceReplay";
    button.isSysButton = true;
    // One button for each two rows: 10 rows give backlog_btn0 to backlog_btn4, each with its index
    // as its only operand.
    for (int32_t i = 0; i < displayLines / 2; ++i) {
        const std::wstring index = std::to_wstring(i);
        button.name = voiceButtonName(i);
        button.operands = {index};
        createButton(game, button);
    }
}

void NBacklog::clear() {
    m_lines.clear();
    // shrink_to_fit gives the memory back as well as the lines; lastLine is left as it is.
    m_lines.shrink_to_fit();
    voices.clear();
}

void NBacklog::restore(std::vector<std::wstring> lines, const std::map<int32_t, std::wstring>& savedVoices) {
    m_lines = std::move(lines);
    voices.clear();
    const int32_t n = static_cast<int32_t>(m_lines.size());
    for (const auto& [line, file] : savedVoices)
        if (line >= 0 && line <= n && !file.empty()) voices.emplace(line, file);
    // Reset, so that the next "up" opens the restored text at its end.
    lastLine = -1;
    measureRows(attach(nullptr));
    rearmVoiceButtons();
}

// A slot keeps the voice buttons with their images and places, but not their action (it has no field for
// a button's backlog row): without this they came back as plain buttons, drawn while the backlog was
// closed and replaying nothing. Their names say their rows, as setVoiceButtons made them.
void NBacklog::rearmVoiceButtons() {
    for (int32_t row = 0;; ++row) {
        const EntityPtr e = getEntityWithName(game, voiceButtonName(row), false);
        // The rows must run on from 0 without a gap: the first missing name, or a name held by
        // another type, ends the loop.
        if (!e || e->getNType() != NTYPE_SYSBUTTON) return;
        auto& button = static_cast<NButton&>(*e);
        button.triggerType = TRIGGER_BACKLOGVOICEREPLAY;
        button.backlogLine = row;
    }
}

std::wstring NBacklog::text() const {
    std::wstring out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0) out += L'\n';
        out += m_lines[i];
    }
    return out;
}

void NBacklog::placeScrollbarBall() {
    if (!scrollbar) return;
    if (sf::Transformable* t = scrollbar->getCurActiveEntity())
        t->setPosition(t->getPosition().x, m_trackTop + m_trackLength * getScrollRatio());
}

void NBacklog::Update() {
    NTextbox* box = attach(nullptr);
    if (!box) return;
    if (box->getNType() != NTYPE_BACKLOG_TEXTBOX) {
        box->setNType(NTYPE_BACKLOG_TEXTBOX);
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: (NBacklog::Update) FOR SOME REASON BACKLOG TEXTAREA NOT SET, "
                                    L"BUT SET IN SYSVARS: ATTACHED \n");
    }
    // Outside game mode the text is emptied every frame.
    if (!inGameMode(game)) clear();
    if (scrollbar) scrollbar->Update();
    NEntity::Update();
}

bool NBacklog::changesByItself() {
    return timeDriven() || backlogShownNow(game);
}

void NBacklog::Draw(sf::RenderTarget& target, int line) {
    const TextboxPtr& box = m_pNTextbox.currentAtLine();
    if (!box) return;
    // When the backlog holds the last reference to the box, nothing else keeps the box any more,
    // so the backlog lets go of it and draws nothing.
    if (box.use_count() == 1) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. (NBacklog::Draw) m_pNTextbox.use_count() == 1. releasing \n");
        m_pNTextbox.clear();
        return;
    }
    sTextbox& s = box->getCurrentTextState();
    // The skin is drawn first, then the slider, then the page text on top.
    if (sSprite* skin = s.getSkin(); skin && skin->getTexture()) DrawEntity(target, *skin, *box);
    if (scrollbar) scrollbar->Draw(target, line);
    if (!m_page.empty()) drawTextState(target, pageState, *box, pageState.textShadow > 0);
}

NBacklog* backlogEntity(Game& game) {
    NovelState* vars = game.SysVars();
    if (!vars) return nullptr;
    // Made on first use and kept in the novel state's entity list.
    if (!vars->entities.pBacklog) vars->entities.pBacklog = std::make_shared<NBacklog>(game);
    return vars->entities.pBacklog.get();
}

void updateBacklogEntity(Game& game) {
    if (NovelState* vars = game.SysVars(); vars && vars->entities.pBacklog) vars->entities.pBacklog->Update();
}

void drawBacklogInPlaceOf(Game& game, sf::RenderTarget& target, NTextbox& box) {
    NBacklog* backlog = backlogShownNow(game) ? backlogEntity(game) : nullptr;
    // Draws only when the box being drawn is the one the backlog is attached to.
    if (backlog && backlog->attachedTextbox() == &box) backlog->Draw(target, mainLine(game));
}

void scrollShownBacklog(Game& game, bool down) {
    // These steps count as player input, so scrolling down past the end closes the backlog.
    if (NBacklog* backlog = backlogEntity(game)) backlog->scroll(down ? L"down" : L"up", true);
}

} // namespace qle
