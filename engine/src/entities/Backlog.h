#pragma once
// The backlog: every dialogue line shown in a text box is also kept here, already wrapped to the width of
// the backlog's text box. The player opens it with the wheel, pages through it and closes it by scrolling
// past the end; while it is shown it draws in place of its text box.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "entities/Textbox.h"

namespace qle {

class Game;

class NBacklog : public NEntity {
public:
    explicit NBacklog(Game& owner) : NEntity(owner) {}

    // Appends a dialogue line: a new paragraph (an empty line before it, the speaker's name above it when
    // the variable backlogName is set) or a continuation of the last line. Only the new text is laid out.
    void pushNewLine(const std::wstring& line, bool newParagraph);
    // The voice of the paragraph that comes next.
    void addVoice(const std::wstring& file);
    // The i-th voiced paragraph on the current page: (row on the page, voice file), or (-1, "").
    std::pair<int32_t, std::wstring> getVoiceEntry(int32_t i) const;
    // One step "up" (older; opens the backlog at its end) or "down" (newer; past the end closes it).
    void scroll(const std::wstring& direction, bool fromInput);
    void scrollToRatio(float ratio, const std::wstring& direction);
    float getScrollRatio();
    void setTextbox(const TextboxPtr& box);
    // The slider's ball and the track it runs along (y from trackTop to trackTop + trackLength).
    void setScrollbar(const EntityPtr& ball, float trackTop, float trackLength);
    void setVoiceButtons(const std::wstring& normal, const std::wstring& touched);
    void clear();
    // A save slot's backlog: its lines and the voices keyed by line (keys outside the lines are dropped).
    void restore(std::vector<std::wstring> lines, const std::map<int32_t, std::wstring>& savedVoices);
    float trackTop() const { return m_trackTop; }
    float trackLength() const { return m_trackLength; }

    void Update() override;
    // While shown, counted as changing (its page and slider follow input and new lines).
    bool changesByItself() override;
    void Draw(sf::RenderTarget& target, int mainLine) override;
    int32_t getCreatedLine() override { return 0; }

    // The whole backlog text, lines joined with line feeds (builds a copy: for saves and tests).
    std::wstring text() const;
    const std::vector<std::wstring>& lines() const { return m_lines; }
    const std::wstring& page() const { return m_page; }
    NTextbox* attachedTextbox() { return attach(nullptr); }

    LineMap<TextboxPtr> m_pNTextbox;
    EntityPtr scrollbar;
    sTextbox pageState;
    int32_t lastLine = -1;
    int32_t displayLines = -1;
    std::array<std::wstring, 3> voiceImages;
    std::map<int32_t, std::wstring> voices;

private:
    // The attached box, attaching the one named in the novel state when none is; warning: the log line for
    // a missing box (null: quiet).
    NTextbox* attach(const wchar_t* caller);
    // How many lines of the box make a page (displayLines).
    void measureRows(NTextbox* box);
    static std::wstring voiceButtonName(int32_t row);
    // The voice buttons a loaded slot brought back replay their rows again.
    void rearmVoiceButtons();
    void appendLaidOut(NTextbox& box, const std::wstring& seed, const std::wstring& text);
    void buildPage(NTextbox& box);
    void placeScrollbarBall();

    std::vector<std::wstring> m_lines; // the text, split at its line feeds (empty: no text)
    std::wstring m_page;
    float m_trackTop = 0.f, m_trackLength = 0.f;
};

// The registry's backlog, made on first use (every novel state has one); null without a novel state.
NBacklog* backlogEntity(Game& game);
// The frame's backlog update (attaching its box, emptying it in edit mode).
void updateBacklogEntity(Game& game);
// Draws the backlog in place of its text box while the backlog is shown.
void drawBacklogInPlaceOf(Game& game, sf::RenderTarget& target, NTextbox& box);

} // namespace qle
