// Vertical writing: letters go top to bottom in columns that run from the right edge of the box to the left.
// Punctuation is pulled up or shifted and brackets and long vowel marks are turned, so that Japanese text
// reads as it does in print.
#include <algorithm>
#include <cstdint>

#include <SFML/Graphics/Font.hpp>

#include "entities/Textbox.h"
#include "support/NHelper.h"

namespace qle {

namespace {

bool inSet(const wchar_t* set, wchar_t c) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

const wchar_t kPeriod[] = L".";
const wchar_t kSpace[] = L" \u3000";
const wchar_t kBracket[] = L"[]{}():\u300C\u300D\uFF5B\uFF5D\uFF08\uFF09\uFF1A";
const wchar_t kRotated[] = L"[]{}()-~:\u300C\u300D\uFF5B\uFF5D\uFF08\uFF09\u30FC\uFF5E\uFF1A";
const wchar_t kLow[] = L".,'\"\u3002\u3001\uFF0E\u2019\u201D";
const wchar_t kExclamation[] = L"?!\uFF1F\uFF01";
const wchar_t kFullStop[] = L".\uFF0E";
const wchar_t kQuote[] = L"'\"\u2019\u201D";

struct Metrics {
    int64_t f;      // character size
    float spacing;  // font line spacing
    int64_t gap;    // space between letters
    int64_t top;    // first letter's y
    int64_t right;  // first column's x
    int64_t step;   // column distance
    int64_t height; // column length (0: unlimited)
};

// Positions and sizes come from scripts: any 32-bit value (or a float beyond it) must not overflow the
// arithmetic below, which runs in 64 bits on values kept within a billion pixels.
constexpr int64_t kFarPixels = 1000000000;

int64_t pixels(float v) {
    if (!(v > -static_cast<float>(kFarPixels))) return -kFarPixels; // also NaN
    if (v > static_cast<float>(kFarPixels)) return kFarPixels;
    return static_cast<int64_t>(v);
}

int32_t toInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

Metrics metricsOf(const sTextbox& s) {
    Metrics m;
    m.f = static_cast<int64_t>(s.getCharacterSize());
    m.spacing = s.lineSpacing();
    m.gap = m.f / 4;
    m.top = pixels(s.getPosition().y);
    m.right = pixels(static_cast<float>(s.width) + s.getPosition().x) - m.f;
    m.step = s.textLineSize == -1 ? pixels(m.spacing) : s.textLineSize;
    m.height = s.height;
    return m;
}

// How far the letter moves up before it is placed, given the letter before it (0 when there is none).
int64_t pullUp(const Metrics& m, wchar_t c, wchar_t p) {
    const bool hasPrev = p != 0 && p != L'\n';
    if (inSet(kPeriod, c) && hasPrev) return m.f * 3 / 4;
    if (inSet(kSpace, c) && hasPrev) return inSet(kBracket, p) ? m.f : m.f - m.gap;
    if (inSet(kBracket, c)) {
        if (p != 0 && inSet(kBracket, p)) return m.f * 3 / 4;
        return (p != 0 && inSet(kSpace, p)) ? m.gap : 0;
    }
    return (p != 0 && inSet(kSpace, p)) ? m.gap : 0;
}

// How far a mark moves right so that its ink sits in the middle of the letter's cell. Measured from the ink
// itself: a half-width "!" has its ink at the left of its advance, a full-width "！" already in the middle.
float centreShift(const sf::Text& letter, const Metrics& m, const sf::FloatRect& bounds) {
    const float cellCentre = letter.getPosition().x - m.spacing / 2.f + static_cast<float>(m.f) / 2.f;
    return cellCentre - (bounds.left + bounds.width / 2.f);
}

// Turns or shifts punctuation inside its cell.
void orientLetter(sf::Text& letter, const Metrics& m, wchar_t c) {
    const float f = static_cast<float>(m.f);
    const sf::FloatRect bounds = letter.getGlobalBounds();
    letter.setRotation(0.f);
    if (inSet(kRotated, c)) {
        letter.setRotation(90.f);
        letter.move(0.f, (f + static_cast<float>(m.gap)) / 4.f);
    } else if (inSet(kLow, c)) {
        if (inSet(kFullStop, c))
            letter.move(centreShift(letter, m, bounds), 0.f);
        else if (inSet(kQuote, c))
            letter.move(f / 2.f, f / 2.f - bounds.height / 2.f);
        else
            letter.move(f / 2.f, -f / 2.f);
    } else if (inSet(kExclamation, c)) {
        letter.move(centreShift(letter, m, bounds), 0.f);
    }
}

} // namespace

sf::Text verticalLetterPen(const sTextbox& s) {
    sf::Text pen;
    if (const sf::Font* font = s.getFont()) pen.setFont(*font);
    pen.setCharacterSize(s.getCharacterSize());
    pen.setStyle(s.getStyle());
    pen.setLetterSpacing(s.getLetterSpacing());
    pen.setLineSpacing(s.getLineSpacing());
    pen.setFillColor(s.getFillColor());
    pen.setOutlineColor(s.getOutlineColor());
    pen.setOutlineThickness(s.getOutlineThickness());
    pen.setScale(s.getScale());
    pen.setOrigin(s.lineSpacing() / 2.f, static_cast<float>(s.getCharacterSize()) / 2.f);
    return pen;
}

void placeLetter(sf::Text& pen, const TextColumns::Letter& letter) {
    pen.setString(sf::String(letter.code));
    pen.setPosition(letter.position);
    pen.setRotation(letter.rotation);
}

bool layoutVertical(sTextbox& s, const std::wstring& input, bool newText, int onlyColumn) {
    if (!s.hasFont()) return false;
    std::wstring spare;
    const std::wstring& text = s.drawable(input, spare);
    const Metrics m = metricsOf(s);
    int64_t colX = s.colX, colY = s.colY;
    if (onlyColumn < 0) {
        if (newText) {
            s.setString(text);
            colX = m.right;
            colY = m.top;
            s.vert_lines.clear();
        } else {
            s.setString(s.getString() + sf::String(text));
        }
    } else {
        if (static_cast<size_t>(onlyColumn) >= s.vert_lines.size()) {
            NHelper::OutputDebugStringN(Severity::error,
                                        L"\nERROR. onlyModifyVertLine >= vert_lines.size() \n");
            return false;
        }
        colX = m.right - onlyColumn * pixels(m.spacing);
        colY = m.top;
        s.vert_lines.edit()[static_cast<size_t>(onlyColumn)].clear();
    }
    std::vector<TextColumns::Column>& columns = s.vert_lines.edit();
    if (columns.empty()) columns.emplace_back();

    sf::Text letter = verticalLetterPen(s);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const wchar_t p = i > 0 ? text[i - 1] : 0;
        if ((m.height > 0 && colY - m.top > m.height) || c == L'\n') {
            // A redone column keeps its letters together; only whole-text layout opens columns.
            if (onlyColumn < 0) columns.emplace_back();
            colY = m.top;
            colX -= m.step;
            if (c == L'\n') continue;
        }
        colY -= pullUp(m, c, p);
        letter.setRotation(0.f);
        letter.setString(sf::String(c));
        letter.setPosition(static_cast<float>(colX), static_cast<float>(colY));
        orientLetter(letter, m, c);
        auto& column = onlyColumn < 0 ? columns.back() : columns[static_cast<size_t>(onlyColumn)];
        column.push_back({static_cast<sf::Uint32>(c), letter.getPosition(), letter.getRotation()});
        colY += m.f + m.gap;
    }
    if (onlyColumn < 0 || colX <= s.colX) {
        s.colX = toInt32(colX);
        s.colY = toInt32(colY);
    }
    return true;
}

} // namespace qle
