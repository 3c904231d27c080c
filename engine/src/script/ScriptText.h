#pragma once
// A script's text as the parser reads it: line by line, with an index of line starts and bookmark lines so
// that positioning on any line or bookmark costs the same wherever it lies in the text.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace qle {

class ScriptText {
public:
    struct Bookmark {
        int line = 0;           // 1-based
        bool textBlock = false; // the text-block flag a scan from line 1 would leave after this line
        std::vector<std::wstring> tokens;
    };

    // Loads text and indexes its lines and the bookmark lines written with bookmarkWord.
    void load(const std::wstring& text, const std::wstring& bookmarkWord = L"bookmark");
    void clear(); // no text, flags cleared

    // Delivers the next line without its line feed. False when no further line exists: from then on the
    // text is at its end until the position changes. A missing final line feed makes no difference.
    bool readLine(std::wstring& line);
    bool eof() const { return m_eof; }
    bool good() const { return !m_eof; }
    void clearFlags() { m_eof = false; }

    // Positions so that the next read delivers line n (n = 0 behaves like 1). Positioning past the last
    // line leaves the text at its end.
    void seekLine(int n);
    int lineCount() const { return static_cast<int>(m_lineStarts.size()); }

    // First line whose first token (a leading '~' dropped) is bookmarkWord and whose second is name.
    // Null when there is none; finalTextBlock then receives the flag a full scan would leave.
    const Bookmark* findBookmark(const std::wstring& bookmarkWord, const std::wstring& name,
                                 bool& finalTextBlock);

    // Every bookmark line written with bookmarkWord, in line order (a name may appear more than once; the
    // first wins).
    const std::vector<Bookmark>& bookmarks(const std::wstring& bookmarkWord) {
        if (!m_bookmarksIndexed || m_indexedWord != bookmarkWord) indexBookmarks(bookmarkWord);
        return m_bookmarks;
    }

private:
    void indexLines();
    void indexBookmarks(const std::wstring& bookmarkWord);

    std::wstring m_text;
    std::vector<size_t> m_lineStarts;
    size_t m_next = 0; // index of the next line to read
    bool m_eof = false;

    std::wstring m_indexedWord; // bookmark word the index was built for
    bool m_bookmarksIndexed = false;
    bool m_finalTextBlock = false;
    std::vector<Bookmark> m_bookmarks;
    std::unordered_map<std::wstring, size_t> m_firstBookmark; // name -> position in m_bookmarks
};

} // namespace qle
