#pragma once
// Pen advances and kerning of a font, remembered per size and style. Text layout asks for them letter by
// letter for every pushed text (twice a letter: the advance and the kerning with the letter before); the
// graphics library answers each through two ordered-map lookups or three FreeType calls, which made them
// most of the cost of reading a page while skipping. The answers never change for a loaded font.
#include <cstdint>
#include <vector>

#include <SFML/Graphics/Font.hpp>

namespace qle {

class FontMetrics {
public:
    // The glyph's advance (sf::Font::getGlyph(c, size, bold, outline).advance).
    float advance(const sf::Font& font, uint32_t c, unsigned size, bool bold, float outline);
    // The kerning between two letters (sf::Font::getKerning(first, second, size)).
    float kerning(const sf::Font& font, uint32_t first, uint32_t second, unsigned size);

    // One table of answers: open addressing with linear probing in one flat array, so a lookup touches
    // one or two cache lines instead of chasing a node per entry. Public for the tests of its growth.
    class Table {
    public:
        // The stored value, or nullptr.
        const float* find(uint64_t a, uint64_t b) const;
        void insert(uint64_t a, uint64_t b, float value);
        size_t size() const { return m_used; }
        // Pairs of letters are unbounded in a long game of many scripts (all pairs of a few thousand
        // kanji); past this many answers the table starts again rather than grow without end.
        static constexpr size_t kMaxEntries = size_t{1} << 16;

    private:
        struct Slot {
            uint64_t a = 0, b = 0;
            float value = 0.f;
            bool used = false;
        };
        size_t slotOf(uint64_t a, uint64_t b) const;
        void grow();
        std::vector<Slot> m_slots;
        size_t m_used = 0;
        unsigned m_shift = 64; // 64 - log2(slots)
    };

private:
    Table m_advances, m_kerning;
};

} // namespace qle
