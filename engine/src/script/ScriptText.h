#pragma once
// A script's text as the parser reads it: line by line, with a sparse table of line starts and an index of
// the bookmark lines, so that positioning on any line or bookmark costs the same wherever it lies in the
// text. The text is held once, as the UTF-8 bytes of the file; a line becomes wide text only when it is read.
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

    // Loads UTF-8 text (taken over, not copied) and indexes its lines and the bookmark lines written with
    // bookmarkWord. Malformed UTF-8 reads as U+FFFD, one per byte, as the whole text decoded at once would.
    void load(std::string utf8, const std::wstring& bookmarkWord = L"bookmark");
    // The same for wide text (the editor's and the checker's), held as UTF-8.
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
    int lineCount() const { return static_cast<int>(m_lineCount); }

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
    // Every kLinesPerCheckpoint-th line start is kept; a seek walks at most that many lines from one.
    static constexpr size_t kLinesPerCheckpoint = 64;

    void indexLines();
    void indexBookmarks(const std::wstring& bookmarkWord);
    size_t lineEnd(size_t start) const; // the line feed ending the line at start, or the text's end

    std::string m_text;
    std::vector<size_t> m_checkpoints; // byte offset of lines 1, 1 + k, 1 + 2k, ...
    size_t m_lineCount = 0;
    size_t m_next = 0;    // index of the next line to read
    size_t m_nextPos = 0; // its byte offset
    bool m_eof = false;

    std::wstring m_indexedWord; // bookmark word the index was built for
    bool m_bookmarksIndexed = false;
    bool m_finalTextBlock = false;
    std::vector<Bookmark> m_bookmarks;
    std::unordered_map<std::wstring, size_t> m_firstBookmark; // name -> position in m_bookmarks
};

} // namespace qle
