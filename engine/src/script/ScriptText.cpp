#include "script/ScriptText.h"

#include "support/NHelper.h"

namespace qle {

namespace {
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}
} // namespace

void ScriptText::load(const std::wstring& text, const std::wstring& bookmarkWord) {
    m_text = text;
    m_next = 0;
    m_eof = false;
    indexLines();
    indexBookmarks(bookmarkWord);
}

void ScriptText::clear() {
    load(std::wstring());
}

void ScriptText::indexLines() {
    m_lineStarts.clear();
    if (m_text.empty()) return;
    m_lineStarts.push_back(0);
    for (size_t i = m_text.find(L'\n'); i != std::wstring::npos; i = m_text.find(L'\n', i + 1))
        if (i + 1 < m_text.size()) m_lineStarts.push_back(i + 1);
}

bool ScriptText::readLine(std::wstring& line) {
    if (m_eof || m_next >= m_lineStarts.size()) {
        m_eof = true;
        line.clear();
        return false;
    }
    const size_t start = m_lineStarts[m_next];
    size_t end = m_next + 1 < m_lineStarts.size() ? m_lineStarts[m_next + 1] - 1 : m_text.size();
    if (end > start && end == m_text.size() && m_text[end - 1] == L'\n') --end;
    line.assign(m_text, start, end - start);
    ++m_next;
    return true;
}

void ScriptText::seekLine(int n) {
    const size_t target = n <= 1 ? 0 : static_cast<size_t>(n - 1);
    m_next = target;
    // Skipping more lines than exist runs into the end of the text.
    if (target > m_lineStarts.size()) m_eof = true;
}

// Builds the bookmark index in one pass. Only lines whose first token, after an optional '~', is the bookmark
// word are tokenized; the others are looked at only for their first character (the text-block rule).
void ScriptText::indexBookmarks(const std::wstring& bookmarkWord) {
    m_bookmarks.clear();
    m_firstBookmark.clear();
    bool textBlock = false;
    for (size_t i = 0; i < m_lineStarts.size(); ++i) {
        size_t pos = m_lineStarts[i];
        const size_t end = i + 1 < m_lineStarts.size() ? m_lineStarts[i + 1] : m_text.size();
        while (pos < end && isBlank(m_text[pos]))
            ++pos;
        if (pos >= end) continue;
        if (m_text[pos] == L'"')
            textBlock = true;
        else if (m_text[pos] == L'~') {
            textBlock = false;
            ++pos;
        }
        if (bookmarkWord.empty() || m_text.compare(pos, bookmarkWord.size(), bookmarkWord) != 0) continue;
        const size_t afterWord = pos + bookmarkWord.size();
        if (afterWord >= end || !isBlank(m_text[afterWord])) continue;
        std::vector<std::wstring> tokens = NHelper::tokenize(m_text.substr(pos, end - pos));
        if (tokens.size() < 2) continue;
        m_firstBookmark.emplace(tokens[1], m_bookmarks.size());
        m_bookmarks.push_back(Bookmark{static_cast<int>(i + 1), textBlock, std::move(tokens)});
    }
    m_finalTextBlock = textBlock;
    m_indexedWord = bookmarkWord;
    m_bookmarksIndexed = true;
}

const ScriptText::Bookmark* ScriptText::findBookmark(const std::wstring& bookmarkWord,
                                                     const std::wstring& name, bool& finalTextBlock) {
    if (!m_bookmarksIndexed || m_indexedWord != bookmarkWord) indexBookmarks(bookmarkWord);
    finalTextBlock = m_finalTextBlock;
    const auto found = m_firstBookmark.find(name);
    return found == m_firstBookmark.end() ? nullptr : &m_bookmarks[found->second];
}

} // namespace qle
