// Log formats: the common conversions are written without the C library's wide printf; whatever they
// write must be what the C library writes for the same format.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <string>

#include "support/LogFormat.h"

namespace {

// Maps a refused format to "<failed>", so a failure compares as its own string instead of reading
// a buffer left unset.
std::wstring format(const wchar_t* f, ...) {
    wchar_t buffer[256];
    va_list args;
    va_start(args, f);
    const bool ok = qle::logformat::formatInto(buffer, 256, f, args);
    va_end(args);
    return ok ? std::wstring(buffer) : L"<failed>";
}

// The C library on the widened format: the reference.
std::wstring reference(const wchar_t* f, ...) {
    std::wstring widened;
    // These tests pass wide strings to plain %s, and the reference must widen the format before
    // vswprintf can read those arguments the same way.
    qle::logformat::widenConversions(f, widened);
    wchar_t buffer[256];
    va_list args;
    va_start(args, f);
    // vswprintf returns a negative count when the output does not fit in 256 wide characters or
    // the format fails.
    const int n = std::vswprintf(buffer, 256, widened.c_str(), args);
    va_end(args);
    return n < 0 ? L"<failed>" : std::wstring(buffer);
}

// Checks the formatter and the C library against one literal, so a failure shows which side
// differs; the do-while(0) makes the macro a single statement.
#define SAME(expected, ...)                                                                                  \
    do {                                                                                                     \
        EXPECT_EQ(format(__VA_ARGS__), expected);                                                            \
        EXPECT_EQ(reference(__VA_ARGS__), expected);                                                         \
    } while (0)

TEST(LogFormat, CommonConversionsWriteWhatTheCLibraryWrites) {
    SAME(L"[Execute] name:box, line:12 \n", L"[Execute] name:%s, line:%d \n", L"box", 12);
    // Uses the limits at both ends of int and unsigned int, where sign and width handling go wrong
    // first.
    SAME(L"-2147483648 4294967295 2147483647", L"%i %u %d", INT_MIN, UINT_MAX, INT_MAX);
    SAME(L"-9223372036854775808 18446744073709551615", L"%ld %llu", LONG_MIN, ULLONG_MAX);
    SAME(L"18446744073709551615 -1 ff ffffffffffffffff", L"%zu %zd %x %lx", SIZE_MAX, ssize_t{-1}, 255u,
         ~0ul);
    // "%%s" prints a literal "%s", not a conversion, and both sides print a null wide string as
    // "(null)".
    SAME(L"é東 (null) 100% %s", L"%c%lc %s 100%% %%s", L'é', L'東', static_cast<const wchar_t*>(nullptr));
    SAME(L"grün 東京 ok", L"%s %ls ok", L"grün", L"東京");
    SAME(L"no conversions at all", L"no conversions at all");
    // Not common: flags, widths, precision, floats, upper-case hex, narrow strings.
    SAME(L"[ab    ] [   xy] [1.50] [FF] [abc]", L"[%-6s] [%5s] [%.2f] [%X] [%hs]", L"ab", L"xy", 1.5, 255u,
         "abc");
}

TEST(LogFormat, AMessageThatDoesNotFitFailsEmpty) {
    // 254 characters plus "!" is 255, and the terminator fills the 256th slot; one more character
    // leaves no room for it.
    const std::wstring fits(254, L'y'), tooLong(255, L'y');
    EXPECT_EQ(format(L"%s!", fits.c_str()), fits + L"!");
    EXPECT_EQ(format(L"%s!", tooLong.c_str()), L"<failed>");
    // The two digits of 10 bring the output to 256 characters, one more than fits.
    EXPECT_EQ(format(L"%s%d", fits.c_str(), 10), L"<failed>");
    // A width of 300 pads past the buffer, so it fails even with a one-letter argument.
    EXPECT_EQ(format(L"%-300s", L"a"), L"<failed>");
}

} // namespace
