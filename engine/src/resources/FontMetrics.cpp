#include "resources/FontMetrics.h"

#include <cstring>

namespace qle {

float FontMetrics::advance(const sf::Font& font, uint32_t c, unsigned size, bool bold, float outline) {
    uint32_t outlineBits = 0;
    std::memcpy(&outlineBits, &outline, sizeof outlineBits);
    const Key key{uint64_t{c} << 32 | size, uint64_t{outlineBits} << 1 | (bold ? 1u : 0u)};
    const auto found = m_advances.find(key);
    if (found != m_advances.end()) return found->second;
    const float a = font.getGlyph(c, size, bold, outline).advance;
    m_advances.emplace(key, a);
    return a;
}

float FontMetrics::kerning(const sf::Font& font, uint32_t first, uint32_t second, unsigned size) {
    const Key key{uint64_t{first} << 32 | second, size};
    const auto found = m_kerning.find(key);
    if (found != m_kerning.end()) return found->second;
    const float k = font.getKerning(first, second, size);
    m_kerning.emplace(key, k);
    return k;
}

} // namespace qle
