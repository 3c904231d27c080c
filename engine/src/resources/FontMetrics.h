#pragma once
// Pen advances and kerning of a font, remembered per size and style. Text layout asks for them letter by
// letter for every pushed text; the graphics library answers each through two ordered-map lookups or three
// FreeType calls, which made them most of the cost of reading a page while skipping. The answers never
// change for a loaded font.
#include <cstdint>
#include <unordered_map>

#include <SFML/Graphics/Font.hpp>

namespace qle {

class FontMetrics {
public:
    // The glyph's advance (sf::Font::getGlyph(c, size, bold, outline).advance).
    float advance(const sf::Font& font, uint32_t c, unsigned size, bool bold, float outline);
    // The kerning between two letters (sf::Font::getKerning(first, second, size)).
    float kerning(const sf::Font& font, uint32_t first, uint32_t second, unsigned size);

private:
    struct Key {
        uint64_t a, b;
        bool operator==(const Key& o) const { return a == o.a && b == o.b; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
        }
    };
    std::unordered_map<Key, float, KeyHash> m_advances, m_kerning;
};

} // namespace qle
