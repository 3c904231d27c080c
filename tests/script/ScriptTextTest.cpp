// The script text held as UTF-8: every line reads as the wide text of the whole file split at its line feeds
// would, malformed bytes included; positioning and bookmarks work on any line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Utf8.h"
#include "script/ScriptText.h"

namespace {

using qle::ScriptText;

// The lines of the text decoded whole: split at line feeds, a final line feed ends the last line.
std::vector<std::wstring> wholeTextLines(const std::string& utf8) {
    const std::wstring text = qle::platform::fromUtf8(utf8);
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t feed = text.find(L'\n', start);
        lines.push_back(text.substr(start, feed == std::wstring::npos ? std::wstring::npos : feed - start));
        if (feed == std::wstring::npos) break;
        start = feed + 1;
    }
    return lines;
}

std::vector<std::wstring> readAll(ScriptText& script) {
    std::vector<std::wstring> lines;
    std::wstring line;
    while (script.readLine(line))
        lines.push_back(line);
    return lines;
}

TEST(ScriptText, LinesReadAsTheWholeTextDecodedAtOnce) {
    const std::string texts[] = {
        "",
        "one line without a feed",
        "a\n",
        "a\n\n",
        "\n",
        "\n\nthird\n",
        "caf\xC3\xA9\n\xE2\x82\xAC 5\n\xF0\x9F\x98\x80 smile",
        // A lead byte cut off by a line feed, stray continuation bytes, a sequence cut off by the text's end.
        "\xC3\nx\x80\xBFy\n\xE2\x82\n\xF0\x9F\x98",
        // An overlong form and a surrogate, each one replacement per byte.
        "\xC0\xAF\n\xED\xA0\x80\n",
        std::string("nul\0inside\n", 11),
    };
    for (const std::string& text : texts) {
        ScriptText script;
        script.load(text);
        const std::vector<std::wstring> expected = wholeTextLines(text);
        EXPECT_EQ(script.lineCount(), static_cast<int>(expected.size())) << text;
        EXPECT_EQ(readAll(script), expected) << text;
        EXPECT_TRUE(script.eof());
        // Wide text (the editor's) reads the same.
        ScriptText wide;
        wide.load(qle::platform::fromUtf8(text));
        EXPECT_EQ(readAll(wide), expected) << text;
    }
}

TEST(ScriptText, SeekingFindsEveryLineAcrossTheLineTable) {
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + (i % 7 == 0 ? " \xC3\xA9" : "") + "\n";
    ScriptText script;
    script.load(text);
    ASSERT_EQ(script.lineCount(), 200);
    std::wstring line;
    for (int n : {2, 63, 64, 65, 66, 128, 129, 199, 200, 1, 0}) {
        script.clearFlags();
        script.seekLine(n);
        ASSERT_TRUE(script.readLine(line)) << n;
        const int expected = n <= 1 ? 1 : n;
        EXPECT_EQ(line, L"line " + std::to_wstring(expected) + (expected % 7 == 0 ? L" \u00e9" : L"")) << n;
    }
    // One past the last line: the next read finds nothing; further on: at the end at once.
    script.clearFlags();
    script.seekLine(201);
    EXPECT_FALSE(script.eof());
    EXPECT_FALSE(script.readLine(line));
    EXPECT_TRUE(script.eof());
    script.clearFlags();
    script.seekLine(250);
    EXPECT_TRUE(script.eof());
}

TEST(ScriptText, BookmarksWithTheirTextBlockFlagAndWordsBeyondAscii) {
    ScriptText script;
    script.load(std::string("bookmark start\n\"Dialogue opens a text block\nbookmark inside\n"
                            "~bookmark caf\xC3\xA9 x y\n  \tbookmark   spaced\nbookmarks notOne\nbookmark\n"
                            "bookmark start\n\"open at the end\n"),
                L"bookmark");
    const std::vector<ScriptText::Bookmark>& marks = script.bookmarks(L"bookmark");
    ASSERT_EQ(marks.size(), 5u);
    const struct {
        int line;
        bool textBlock;
        std::vector<std::wstring> tokens;
    } expected[] = {{1, false, {L"bookmark", L"start"}},
                    {3, true, {L"bookmark", L"inside"}},
                    {4, false, {L"bookmark", L"caf\u00e9", L"x", L"y"}},
                    {5, false, {L"bookmark", L"spaced"}},
                    {8, false, {L"bookmark", L"start"}}};
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].line, expected[i].line) << i;
        EXPECT_EQ(marks[i].textBlock, expected[i].textBlock) << i;
        EXPECT_EQ(marks[i].tokens, expected[i].tokens) << i;
    }
    bool finalBlock = false;
    const ScriptText::Bookmark* first = script.findBookmark(L"bookmark", L"start", finalBlock);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->line, 1) << "the first of two wins";
    EXPECT_TRUE(finalBlock);
    EXPECT_EQ(script.findBookmark(L"bookmark", L"missing", finalBlock), nullptr);

    // A renamed bookmark word beyond ASCII.
    ScriptText renamed;
    renamed.load(std::string("\xE6\xA0\x9E here\nbookmark there\n"), L"\u681e");
    const std::vector<ScriptText::Bookmark>& words = renamed.bookmarks(L"\u681e");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].tokens, (std::vector<std::wstring>{L"\u681e", L"here"}));
}

} // namespace
