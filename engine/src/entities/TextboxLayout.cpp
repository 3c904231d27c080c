// Laying text into a text state: line wrapping (at any letter or at spaces), vertical writing, and the text
// as displayed (variables, maximum characters). Layout runs once per pushed text, never per frame.
#include <cmath>

#include <SFML/Graphics/Font.hpp>

#include "entities/Textbox.h"
#include "resources/ResourcePool.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// A line being built and the text finished so far. Measuring goes through one SFML text per part that
// carries the state's font, size, style and scale. Measuring a whole line costs its length, so doing it for
// every letter is quadratic (a box as wide as the 32-bit range once took seconds for a long line): the pen
// position, kept letter by letter, decides wherever the line is clearly narrower than the box, and only a
// line within a few letters of the edge is measured exactly, so wrapping stays exactly as before.
struct WrapBuffer {
    explicit WrapBuffer(const sTextbox& s, const std::wstring& text, bool newText, bool heightLimit)
        : measure(s), limitHeight(heightLimit && s.height > 0), maxWidth(s.width), maxHeight(s.height),
          font(s.getFontResource().get()), size(s.getCharacterSize()), bold(s.getStyle() & sf::Text::Bold),
          outline(s.getOutlineThickness()), letterSpacing(s.getLetterSpacing()),
          scale(std::abs(s.getScale().x)) {
        std::wstring full = newText ? std::wstring() : s.getString().toWideString();
        const size_t brk = full.rfind(L'\n');
        if (brk == std::wstring::npos) {
            line = std::move(full);
        } else {
            done = full.substr(0, brk + 1);
            line = full.substr(brk + 1);
        }
        line.reserve(line.size() + text.size());
        if (font) {
            spaceWidth = font->metrics.advance(*font, L' ', size, bold, outline);
            spacing = (spaceWidth / 3.f) * (letterSpacing - 1.f);
        }
        // Ink may reach past the pen on either side by about a letter (bearings, slant, outline).
        margin = (2.f * static_cast<float>(size) + 2.f * std::abs(outline) + 2.f) * scale;
        linePen = penOf(line);
    }

    float widthOf(const std::wstring& str) {
        measure.setString(str);
        return measure.getGlobalBounds().width;
    }
    // The pen's advance over str, following the text's own rules for spaces, tabs and kerning.
    float advance(wchar_t previous, wchar_t c) const {
        if (!font) return 0.f;
        float x = previous ? font->metrics.kerning(*font, previous, c, size) : 0.f;
        if (c == L' ')
            x += spaceWidth + spacing;
        else if (c == L'\t')
            x += (spaceWidth + spacing) * 4.f;
        else
            x += font->metrics.advance(*font, c, size, bold, outline) + spacing;
        return x * scale;
    }
    float penOf(const std::wstring& str, wchar_t previous = 0) const {
        float x = 0.f;
        for (wchar_t c : str) {
            x += advance(previous, c);
            previous = c;
        }
        return x;
    }
    // widthOf(str) > limit (or >= with orEqual), measured exactly only near the limit.
    bool wider(const std::wstring& str, float pen, float limit, bool orEqual) {
        if (pen + margin < limit) return false;
        const float width = widthOf(str);
        return orEqual ? width >= limit : width > limit;
    }
    void setLine(std::wstring text) {
        line = std::move(text);
        linePen = penOf(line);
    }
    // True when the finished text has grown taller than the box (the rest of the text is dropped).
    bool overflows() {
        if (!limitHeight || done.size() == measuredDone) return false;
        measuredDone = done.size();
        measure.setString(done);
        return measure.getGlobalBounds().height > static_cast<float>(maxHeight);
    }
    void breakLine(const std::wstring& finished) {
        done += finished;
        done += L'\n';
    }

    sf::Text measure;
    bool limitHeight;
    int32_t maxWidth, maxHeight;
    Font* font;
    unsigned size;
    bool bold;
    float outline, letterSpacing, scale;
    float spaceWidth = 0.f, spacing = 0.f;
    float margin = 0.f;
    std::wstring done, line;
    float linePen = 0.f; // pen advance over line
    size_t measuredDone = 0;
};

std::vector<std::wstring> splitAtSpaces(const std::wstring& text) {
    std::vector<std::wstring> words(1);
    for (wchar_t c : text) {
        if (c == L' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// A word that contains line breaks: the part before the first break finishes the current line (wrapping
// first when it would make the line wider than the box, as any other word does), every later break ends
// another line, and the part after the last break starts the new line.
void placeWordWithBreaks(WrapBuffer& b, const std::wstring& word, bool first) {
    size_t brk = word.find(L'\n');
    const std::wstring head = word.substr(0, brk);
    std::wstring candidate = b.line;
    if (!first) candidate += L' ';
    candidate += head;
    const float pen =
        b.linePen + b.penOf(candidate.substr(b.line.size()), b.line.empty() ? 0 : b.line.back());
    if (b.maxWidth > 0 && !b.line.empty() && b.wider(candidate, pen, static_cast<float>(b.maxWidth), false)) {
        b.breakLine(b.line);
        b.breakLine(head);
    } else {
        b.breakLine(candidate);
    }
    size_t start = brk + 1;
    while ((brk = word.find(L'\n', start)) != std::wstring::npos) {
        b.breakLine(word.substr(start, brk - start));
        start = brk + 1;
    }
    b.setLine(word.substr(start));
}

} // namespace

bool layoutLetterWrap(sTextbox& s, const std::wstring& input, bool newText, bool heightLimit) {
    if (!s.hasFont()) return false;
    std::wstring spare;
    const std::wstring& text = s.drawable(input, spare);
    WrapBuffer b(s, text, newText, heightLimit);
    for (wchar_t c : text) {
        const size_t curLength = b.line.size();
        b.linePen += b.advance(b.line.empty() ? 0 : b.line.back(), c);
        b.line += c;
        if (b.maxWidth > 0 && c != L'\n' &&
            b.wider(b.line, b.linePen, static_cast<float>(b.maxWidth), true)) {
            b.breakLine(b.line.substr(0, curLength));
            b.setLine(std::wstring(1, c));
        } else if (c == L'\n') {
            b.breakLine(b.line.substr(0, curLength));
            b.setLine(std::wstring());
        }
        if (b.overflows()) {
            b.setLine(std::wstring());
            break;
        }
    }
    s.setString(b.done + b.line);
    return true;
}

bool layoutWordWrap(sTextbox& s, const std::wstring& input, bool newText, bool heightLimit) {
    if (!s.hasFont()) return false;
    std::wstring spare;
    const std::wstring& text = s.drawable(input, spare);
    WrapBuffer b(s, text, newText, heightLimit);
    const std::vector<std::wstring> words = splitAtSpaces(text);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring& word = words[i];
        if (word.find(L'\n') != std::wstring::npos) {
            placeWordWithBreaks(b, word, i == 0);
        } else {
            const std::wstring before = b.line;
            const std::wstring added = i > 0 ? L" " + word : word;
            b.linePen += b.penOf(added, before.empty() ? 0 : before.back());
            b.line += added;
            // A word longer than the box stays alone on its line, overflowing, rather than leaving an empty
            // line above it.
            if (b.maxWidth > 0 && !before.empty() &&
                b.wider(b.line, b.linePen, static_cast<float>(b.maxWidth), false)) {
                b.breakLine(before);
                b.setLine(word);
            }
        }
        if (b.overflows()) {
            b.setLine(std::wstring());
            break;
        }
    }
    s.setString(b.done + b.line);
    return true;
}

bool layoutText(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit) {
    if (s.textVertical) return layoutVertical(s, text, newText);
    if (s.wordWrap) return layoutWordWrap(s, text, newText, heightLimit);
    return layoutLetterWrap(s, text, newText, heightLimit);
}

namespace {

std::wstring trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "{{name}}" replaced by the variable's value. Scanning goes on after the inserted value, so a value is
// never expanded again and a second reference right behind the first is still seen. An unclosed "{{"
// ends the substitution; the text then is returned as it stands (false).
bool substituteVariables(Game& game, std::wstring& text) {
    size_t pos = 0;
    while ((pos = text.find(L"{{", pos)) != std::wstring::npos) {
        const size_t end = text.find(L"}}", pos + 2);
        if (end == std::wstring::npos) return false;
        const std::wstring value =
            variables::getVariableValue(game, trimmed(text.substr(pos + 2, end - pos - 2)));
        text.replace(pos, end + 2 - pos, value);
        pos += value.size();
    }
    return true;
}

// One variable per column of vertical text: the letters between "{{" and "}}" name it; the column is laid
// again with the value in place.
void substituteColumnVariables(Game& game, sTextbox& s) {
    for (size_t b = 0; b < s.vert_lines.size(); ++b) {
        std::wstring column;
        for (const TextColumns::Letter& letter : s.vert_lines[b])
            column += static_cast<wchar_t>(letter.code);
        const size_t start = column.find(L"{{");
        if (start == std::wstring::npos) continue;
        const size_t close = column.find(L"}}", start + 2);
        if (close == std::wstring::npos) continue;
        const std::wstring value =
            variables::getVariableValue(game, trimmed(column.substr(start + 2, close - start - 2)));
        layoutVertical(s, column.substr(0, start) + value + column.substr(close + 2), false,
                       static_cast<int>(b));
    }
}

} // namespace

std::wstring displayTextFor(Game& game, std::wstring text, int32_t maxChars) {
    if (inGameMode(game) && !substituteVariables(game, text)) return text;
    if (maxChars >= 0 && text.size() > static_cast<size_t>(maxChars))
        text.resize(static_cast<size_t>(maxChars));
    return text;
}

std::wstring displayTextOf(Game& game, const sTextbox& s) {
    return displayTextFor(game, s.getString().toWideString(), s.maxChars);
}

std::wstring prepareDisplayText(Game& game, sTextbox& s) {
    if (s.textVertical && inGameMode(game)) substituteColumnVariables(game, s);
    std::wstring spare;
    const std::wstring text = displayTextOf(game, s);
    // Variables' values meet the font here for the first time.
    return s.drawable(text, spare);
}

} // namespace qle
