// Laying text into a text state: line wrapping (at any letter or at spaces), vertical writing, and the text
// as displayed (variables, maximum characters). Layout runs once per pushed text, never per frame.
#include <SFML/Graphics/Font.hpp>

#include "entities/Textbox.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// A line being built and the text finished so far. Measuring goes through one SFML text per part that
// carries the state's font, size, style and scale.
struct WrapBuffer {
    explicit WrapBuffer(const sTextbox& s, const std::wstring& text, bool newText, bool heightLimit)
        : measure(s), limitHeight(heightLimit && s.height > 0), maxWidth(s.width), maxHeight(s.height) {
        std::wstring full = newText ? std::wstring() : s.getString().toWideString();
        const size_t brk = full.rfind(L'\n');
        if (brk == std::wstring::npos) {
            line = std::move(full);
        } else {
            done = full.substr(0, brk + 1);
            line = full.substr(brk + 1);
        }
        line.reserve(line.size() + text.size());
    }

    float widthOf(const std::wstring& str) {
        measure.setString(str);
        return measure.getGlobalBounds().width;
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
    std::wstring done, line;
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
    if (b.maxWidth > 0 && !b.line.empty() && b.widthOf(candidate) > static_cast<float>(b.maxWidth)) {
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
    b.line = word.substr(start);
}

} // namespace

bool layoutLetterWrap(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit) {
    if (!s.hasFont()) return false;
    WrapBuffer b(s, text, newText, heightLimit);
    for (wchar_t c : text) {
        const size_t curLength = b.line.size();
        b.line += c;
        if (b.maxWidth > 0 && c != L'\n' && b.widthOf(b.line) >= static_cast<float>(b.maxWidth)) {
            b.breakLine(b.line.substr(0, curLength));
            b.line.assign(1, c);
        } else if (c == L'\n') {
            b.breakLine(b.line.substr(0, curLength));
            b.line.clear();
        }
        if (b.overflows()) {
            b.line.clear();
            break;
        }
    }
    s.setString(b.done + b.line);
    return true;
}

bool layoutWordWrap(sTextbox& s, const std::wstring& text, bool newText, bool heightLimit) {
    if (!s.hasFont()) return false;
    WrapBuffer b(s, text, newText, heightLimit);
    const std::vector<std::wstring> words = splitAtSpaces(text);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring& word = words[i];
        if (word.find(L'\n') != std::wstring::npos) {
            placeWordWithBreaks(b, word, i == 0);
        } else {
            const std::wstring before = b.line;
            if (i > 0) b.line += L' ';
            b.line += word;
            // A word longer than the box stays alone on its line, overflowing, rather than leaving an empty
            // line above it.
            if (b.maxWidth > 0 && !before.empty() && b.widthOf(b.line) > static_cast<float>(b.maxWidth)) {
                b.breakLine(before);
                b.line = word;
            }
        }
        if (b.overflows()) {
            b.line.clear();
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
bool substituteVariables(std::wstring& text) {
    size_t pos = 0;
    while ((pos = text.find(L"{{", pos)) != std::wstring::npos) {
        const size_t end = text.find(L"}}", pos + 2);
        if (end == std::wstring::npos) return false;
        const std::wstring value = variables::getVariableValue(trimmed(text.substr(pos + 2, end - pos - 2)));
        text.replace(pos, end + 2 - pos, value);
        pos += value.size();
    }
    return true;
}

// One variable per column of vertical text: the letters between "{{" and "}}" name it; the column is laid
// again with the value in place.
void substituteColumnVariables(sTextbox& s) {
    for (size_t b = 0; b < s.vert_lines.size(); ++b) {
        std::wstring column;
        for (const sf::Text& letter : s.vert_lines[b])
            column += letter.getString().toWideString();
        const size_t start = column.find(L"{{");
        if (start == std::wstring::npos) continue;
        const size_t close = column.find(L"}}", start + 2);
        if (close == std::wstring::npos) continue;
        const std::wstring value =
            variables::getVariableValue(trimmed(column.substr(start + 2, close - start - 2)));
        layoutVertical(s, column.substr(0, start) + value + column.substr(close + 2), false,
                       static_cast<int>(b));
    }
}

} // namespace

std::wstring displayTextFor(std::wstring text, int32_t maxChars) {
    if (inGameMode() && !substituteVariables(text)) return text;
    if (maxChars >= 0 && text.size() > static_cast<size_t>(maxChars))
        text.resize(static_cast<size_t>(maxChars));
    return text;
}

std::wstring displayTextOf(const sTextbox& s) {
    return displayTextFor(s.getString().toWideString(), s.maxChars);
}

std::wstring prepareDisplayText(sTextbox& s) {
    if (s.textVertical && inGameMode()) substituteColumnVariables(s);
    return displayTextOf(s);
}

} // namespace qle
