/*
 * Caches pen advances and kerning values in two open-addressing tables, each keyed by a pair of
 * 64-bit words. For advances, the letter and size go into one word, and the bit pattern of the
 * outline width plus the bold flag go into the other. For kerning, the two letters share one word
 * and the size is the other. Each table doubles when it would pass half full. Once it holds
 * kMaxEntries answers, it is emptied and starts again from kFirstCapacity slots.
 */
#include "resources/FontMetrics.h"

#include <cstring>

namespace qle {
namespace {
// The slot count stays a power of two, so the probe can wrap around with a mask.
constexpr size_t kFirstCapacity = 256;
} // namespace

size_t FontMetrics::Table::slotOf(uint64_t a, uint64_t b) const {
    // Multiplicative hashing: the product's top bits depend on every bit of the key, and they pick the slot.
    const uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    // Keeps the top log2(slots) bits. With 256 slots the shift is 56, giving a slot from 0 to 255.
    return static_cast<size_t>(h >> m_shift);
}

const float* FontMetrics::Table::find(uint64_t a, uint64_t b) const {
    // A table that has never been filled has no slots.
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    // The probe always reaches an unused slot, because insert keeps at most half of the slots
    // used.
    for (size_t i = slotOf(a, b);; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (!slot.used) return nullptr;
        if (slot.a == a && slot.b == b) return &slot.value;
    }
}

void FontMetrics::Table::insert(uint64_t a, uint64_t b, float value) {
    // After the reset, the grow below sees no slots and allocates kFirstCapacity of them again.
    if (m_used >= kMaxEntries) {
        m_slots.clear();
        m_used = 0;
    }
    // At most half full, so a probe ends soon at an empty slot.
    if ((m_used + 1) * 2 > m_slots.size()) grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = slotOf(a, b);
    // A key that is already present has its value overwritten in place and is not counted again.
    while (m_slots[i].used && !(m_slots[i].a == a && m_slots[i].b == b))
        i = (i + 1) & mask;
    if (!m_slots[i].used) ++m_used;
    m_slots[i] = Slot{a, b, value, true};
}

void FontMetrics::Table::grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.empty() ? kFirstCapacity : old.size() * 2);
    m_shift = 64;
    // For example, 512 slots take nine halvings to reach 1, leaving a shift of 55.
    for (size_t n = m_slots.size(); n > 1; n >>= 1)
        --m_shift;
    m_used = 0;
    for (const Slot& slot : old)
        if (slot.used) insert(slot.a, slot.b, slot.value);
}

float FontMetrics::advance(const sf::Font& font, uint32_t c, unsigned size, bool bold, float outline) {
    uint32_t outlineBits = 0;
    // Keying by the exact bit pattern means that 0.0 and -0.0 are separate entries.
    std::memcpy(&outlineBits, &outline, sizeof outlineBits);
    // For example, 'A' (65) at size 24 gives a = (65 << 32) | 24.
    const uint64_t a = uint64_t{c} << 32 | size;
    const uint64_t b = uint64_t{outlineBits} << 1 | (bold ? 1u : 0u);
    if (const float* known = m_advances.find(a, b)) return *known;
    const float value = font.getGlyph(c, size, bold, outline).advance;
    m_advances.insert(a, b, value);
    return value;
}

float FontMetrics::kerning(const sf::Font& font, uint32_t first, uint32_t second, unsigned size) {
    const uint64_t a = uint64_t{first} << 32 | second;
    if (const float* known = m_kerning.find(a, size)) return *known;
    const float value = font.getKerning(first, second, size);
    m_kerning.insert(a, size, value);
    return value;
}

} // namespace qle
