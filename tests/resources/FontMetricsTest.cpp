// The cache of advances and kerning that text layout reads letter by letter.
#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>

#include "resources/FontMetrics.h"

namespace {

using Table = qle::FontMetrics::Table;

// Keys chosen to collide in the low bits (same letter at many sizes, same size for many letters, the
// kerning keys' shape), so probing and growth are exercised and not just the first slot.
TEST(FontMetricsTable, KeepsEveryAnswerThroughGrowthAndStartsAgainPastItsLimit) {
    Table table;
    EXPECT_EQ(table.find(1, 0), nullptr);
    const uint64_t n = 5000;
    for (uint64_t i = 0; i < n; ++i)
        table.insert(i << 32 | 20, i & 1, static_cast<float>(i) + 0.5f);
    table.insert(7ull << 32 | 20, 1, 99.f); // a second answer for a known key replaces the first
    ASSERT_EQ(table.size(), n);
    for (uint64_t i = 0; i < n; ++i) {
        const float* found = table.find(i << 32 | 20, i & 1);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i == 7 ? 99.f : static_cast<float>(i) + 0.5f) << i;
        EXPECT_EQ(table.find(i << 32 | 20, (i & 1) ^ 1), nullptr) << i; // the other style: never asked
    }
    EXPECT_EQ(table.find(n << 32 | 20, n & 1), nullptr);

    for (uint64_t i = n; i < Table::kMaxEntries; ++i)
        table.insert(i, 0, 1.f);
    ASSERT_EQ(table.size(), Table::kMaxEntries);
    table.insert(~0ull, 3, 2.f); // one past the limit: the table starts again with it
    EXPECT_EQ(table.size(), 1u);
    ASSERT_NE(table.find(~0ull, 3), nullptr);
    EXPECT_EQ(*table.find(~0ull, 3), 2.f);
    EXPECT_EQ(table.find(7ull << 32 | 20, 1), nullptr);
}

// The cached answers are the graphics library's own, for every style that layout asks about.
TEST(FontMetricsTable, AnswersAsTheFontDoes) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    qle::FontMetrics metrics;
    const std::u32string letters = U"AVTo.W\u3042x ";
    for (int pass = 0; pass < 2; ++pass) // the second pass reads the cache
        for (unsigned size : {12u, 20u, 41u})
            for (char32_t a : letters) {
                EXPECT_EQ(metrics.advance(font, a, size, false, 0.f),
                          font.getGlyph(a, size, false, 0.f).advance);
                EXPECT_EQ(metrics.advance(font, a, size, true, 1.5f),
                          font.getGlyph(a, size, true, 1.5f).advance);
                for (char32_t b : letters)
                    EXPECT_EQ(metrics.kerning(font, a, b, size), font.getKerning(a, b, size));
            }
}

} // namespace
