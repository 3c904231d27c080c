// The text box entity: its per-line text states, pushing new text and the flow bookkeeping. Layout lives in
// TextboxLayout.cpp and drawing in TextboxDraw.cpp.
#include "entities/Textbox.h"

#include <algorithm>
#include <cassert>

#include "platform/Clock.h"
#include "resources/ResourcePool.h"
#include "services/Game.h"
#include "entities/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle {

// The text already held is re-checked after the base setFont, because a glyph the old font drew
// may be missing from the new one.
void sTextbox::setFont(const FontPtr& f) {
    font = f;
    if (!font) return;
    sf::Text::setFont(*font);
    if (!font->allDrawable(getString())) sf::Text::setString(font->drawableText(getString()));
}

void sTextbox::setString(const sf::String& text) {
    if (font && !font->allDrawable(text))
        sf::Text::setString(font->drawableText(text));
    else
        sf::Text::setString(text);
}

const std::wstring& sTextbox::drawable(const std::wstring& text, std::wstring& spare) const {
    if (!font || font->allDrawable(text)) return text;
    spare = font->drawableText(text);
    return spare;
}

float sTextbox::lineSpacing() const {
    return font ? font->getLineSpacing(getCharacterSize()) : 0.f;
}

// On a failed load waitIcon is left null, so drawWaitIcon falls back to systemWaitIcon.
bool sTextbox::loadWaitIcon(Game& game, const std::wstring& imageName) {
    waitIcon = std::make_shared<sSprite>();
    if (!waitIcon->loadTexture(game, imageName)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR. [loadTextWaitIconFromFile] texture does not exist:%s \n",
                                    imageName.c_str());
        waitIcon.reset(); // the system icon stands in
        return false;
    }
    return true;
}

bool sTextbox::loadSkin(Game& game, const std::wstring& imageName, int x, int y) {
    skin = std::make_shared<sSprite>();
    if (!skin->loadTexture(game, imageName)) {
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR. NText. texture does not exist:%s \n",
                                    imageName.c_str());
        skin.reset();
        return false;
    }
    skin->setPosition(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// Unlike a failed loadSkin, this leaves an empty sprite rather than null; Draw skips it because it
// has no texture.
void sTextbox::clearSkin() {
    skin = std::make_shared<sSprite>();
}

NTextbox::NTextbox(Game& owner, NType type, const std::wstring& entityName, int32_t boxWidth,
                   int32_t boxHeight, int32_t entityLayer)
    : NEntity(owner, type, entityName, entityLayer) {
    // set returns null when it cannot place the state; it is then recorded at the main line
    // directly.
    sTextbox* s = m_TextStates.set(sTextbox(), false);
    if (!s) s = &m_TextStates.setAt(mainLine(game), sTextbox()); // edit mode before the parser exists
    s->width = boxWidth;
    s->height = boxHeight;
}

sTextbox& NTextbox::getCurrentTextState() {
    assert(m_TextStates.empty() == false && "m_TextStates.empty( ) == false");
    m_TextStates.trim();
    return *m_TextStates.latest();
}

// Outside game mode, running a main-script line again first drops the states recorded at that line
// and after it, so the edit replaces them instead of piling up.
sTextbox* NTextbox::pushNewTextState(int line) {
    if (!inGameMode(game)) {
        if (game.ParserLines().currentType() == MAIN_SCRIPT) m_TextStates.eraseFrom(line);
    }
    m_TextStates.trim();
    // In play only the newest state is ever read (returning to the editor drops every state set in play):
    // a page changes the newest play state in place. A copy per page made the history grow by about half
    // a kilobyte a page for as long as the game ran, and the copy was a good part of a skipped page's cost.
    if (inGameMode(game) && !m_TextStates.empty() &&
        m_TextStates.lastLine() > (game.SysVars() ? game.SysVars()->gameModeLine : 0))
        return m_TextStates.latest();
    const sTextbox copy = m_TextStates.current();
    sTextbox* s = m_TextStates.set(copy, true);
    if (!s) s = &m_TextStates.setAt(line, copy);
    return s;
}

bool NTextbox::pushNewText(const std::wstring& text, int line, bool newText) {
    sTextbox* s = pushNewTextState(line);
    // Measured before the layout changes the state, so an append can start its flow where the old
    // text ended.
    const int32_t oldLength = static_cast<int32_t>(displayTextOf(game, *s).size());
    layoutText(*s, text, newText, nType != NTYPE_BACKLOG_TEXTBOX);
    if (newText) {
        flowPos = 0;
        NHelper::OutputDebugStringN(Severity::info, L"[NTextbox::pushNewText] PUSH NEW LINE. name:%s \n",
                                    name.c_str());
    } else {
        // Appending mid-flow keeps the unrevealed old letters flowing: old length 30, flowPos 10
        // and flowLetters 8 give 18; a finished or stopped flow starts at 30, so only the new
        // letters flow.
        flowPos = flowActive ? std::min(flowPos + flowLetters, oldLength) : oldLength;
    }
    flowLetters = 0;
    flowActive = true;
    // drawFlowText sees this flag and restarts the flow clock on its next frame, so the reveal
    // starts when drawing does, not at push time.
    flowTimerReset = true;
    flowTimerRunning = false;
    return true;
}

float NTextbox::getFlowElapsed() const {
    return static_cast<float>(platform::nowMs() - flowStart);
}

// flowTimerReset is cleared too: left set, changesByItself would keep asking for frames.
void NTextbox::stopFlow() {
    flowActive = false;
    flowTimerReset = false;
    flowTimerRunning = false;
}

void NTextbox::Update() {
    m_TextStates.trim();
    NEntity::Update();
}

int32_t NTextbox::getCreatedLine() {
    assert(m_TextStates.empty() == false && "m_TextStates.empty( ) == false");
    return m_TextStates.firstLine();
}

namespace {

// Both box kinds are checked before the static_cast, so any other entity gives null and the
// functions below answer as for no box.
NTextbox* asTextbox(NEntity& e) {
    const NType t = e.getNType();
    return (t == NTYPE_TEXTBOX || t == NTYPE_BACKLOG_TEXTBOX) ? static_cast<NTextbox*>(&e) : nullptr;
}

} // namespace

std::shared_ptr<NEntity> textboxNamed(const NovelState& state, const std::wstring& name) {
    const EntityPtr& found = state.entities.find(name);
    // Only NTYPE_TEXTBOX qualifies here, so the backlog box is never returned by name, although
    // asTextbox accepts it.
    return found && found->getNType() == NTYPE_TEXTBOX ? found : nullptr;
}

std::shared_ptr<NEntity> currentTextbox(const NovelState& state) {
    return textboxNamed(state, state.curUseTextareaName.current());
}

bool textboxIsFlowing(NEntity& box) {
    NTextbox* b = asTextbox(box);
    return b && b->isFlowing();
}

float textboxFlowElapsedMs(NEntity& box) {
    NTextbox* b = asTextbox(box);
    return b ? b->getFlowElapsed() : 0.f;
}

bool textboxFlowTimerRunning(NEntity& box) {
    NTextbox* b = asTextbox(box);
    return b && b->isFlowTimerRunning();
}

void textboxStopFlow(NEntity& box) {
    if (NTextbox* b = asTextbox(box)) b->stopFlow();
}

bool textboxText(NEntity& box, std::wstring& text) {
    NTextbox* b = asTextbox(box);
    // The emptiness check comes first because getCurrentTextState asserts on an empty map.
    if (!b || b->m_TextStates.empty()) return false;
    text = b->getCurrentTextState().getString().toWideString();
    return true;
}

void textboxSetText(NEntity& box, const std::wstring& text, int line) {
    NTextbox* b = asTextbox(box);
    if (!b) return;
    sTextbox* s = b->pushNewTextState(line);
    s->setString(text);
    // The old columns are dropped and vertical text is re-laid from the new text, so the columns
    // never show the previous text; stopFlow then shows it whole.
    s->vert_lines.clear();
    if (s->textVertical) layoutVertical(*s, text, true);
    b->stopFlow();
}

} // namespace qle
