#include <gtest/gtest.h>

#include "support/NHelper.h"

using namespace qle;

TEST(Utf8, ValidTextRoundTrips) {
    const std::wstring text = L"A é 東京 😀 \U0010FFFF";
    const std::string utf8 = NHelper::ws2s(text);
    EXPECT_EQ(utf8, "A \xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF");
    EXPECT_EQ(NHelper::s2ws(utf8), text);
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\uFFFDb"},       // byte that never starts a sequence
        {"\xC3", L"\uFFFD"}, // truncated at the end
        {"\xE6\x9D"
         "x",
         L"\uFFFD\uFFFDx"},                                // truncated in the middle
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // UTF-16 surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\x80\x80", L"\uFFFD\uFFFD"},                     // stray continuation bytes
    };
    for (const auto& c : cases) {
        const std::wstring wide = NHelper::s2ws(c.bytes);
        EXPECT_EQ(wide, c.wide);
        // Back to UTF-8 and again: stable, valid, no exception.
        EXPECT_EQ(NHelper::s2ws(NHelper::ws2s(wide)), wide);
    }
}

TEST(Utf8, WideValuesOutsideUnicodeBecomeReplacementCharacters) {
    std::wstring wide = L"x";
    wide += static_cast<wchar_t>(0xD800);
    wide += static_cast<wchar_t>(0x110000);
    EXPECT_EQ(NHelper::ws2s(wide), "x\xEF\xBF\xBD\xEF\xBF\xBD");
}
