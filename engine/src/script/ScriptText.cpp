#include "script/ScriptText.h"

#include <cstring>

#include "platform/Utf8.h"
#include "support/NHelper.h"

namespace qle {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

void ScriptText::load(std::string utf8, const std::wstring& bookmarkWord) {
    m_text = std::move(utf8);
    // Text whose carriage returns were dropped in place keeps its file's size; give back a large surplus.
    if (m_text.capacity() - m_text.size() > m_text.size() / 16) m_text.shrink_to_fit();
    m_next = 0;
    m_nextPos = 0;
    m_eof = false;
    indexLines();
    indexBookmarks(bookmarkWord);
}

void ScriptText::load(const std::wstring& text, const std::wstring& bookmarkWord) {
    load(platform::toUtf8(text), bookmarkWord);
}

void ScriptText::clear() {
    load(std::string());
}

size_t ScriptText::lineEnd(size_t start) const {
    const void* found = std::memchr(m_text.data() + start, '\n', m_text.size() - start);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - m_text.data()) : m_text.size();
}

// A line starts at 0 and after every line feed that is not the text's last character.
void ScriptText::indexLines() {
    m_checkpoints.clear();
    m_lineCount = 0;
    for (size_t start = 0; start < m_text.size(); start = lineEnd(start) + 1) {
        if (m_lineCount % kLinesPerCheckpoint == 0) m_checkpoints.push_back(start);
        ++m_lineCount;
    }
    m_checkpoints.shrink_to_fit();
}

bool ScriptText::readLine(std::wstring& line) {
    if (m_eof || m_next >= m_lineCount) {
        m_eof = true;
        line.clear();
        return false;
    }
    const size_t end = lineEnd(m_nextPos);
    platform::assignFromUtf8(m_text.data() + m_nextPos, end - m_nextPos, line);
    m_nextPos = end + 1;
    ++m_next;
    return true;
}

void ScriptText::seekLine(int n) {
    const size_t target = n <= 1 ? 0 : static_cast<size_t>(n - 1);
    m_next = target;
    // Skipping more lines than exist runs into the end of the text.
    if (target > m_lineCount) m_eof = true;
    if (target >= m_lineCount) {
        m_nextPos = m_text.size();
        return;
    }
    size_t pos = m_checkpoints[target / kLinesPerCheckpoint];
    for (size_t i = target % kLinesPerCheckpoint; i > 0; --i)
        pos = lineEnd(pos) + 1;
    m_nextPos = pos;
}

// Builds the bookmark index in one pass. Only lines whose first token, after an optional '~', is the bookmark
// word are decoded and tokenized; the others are looked at only for their first character (the text-block
// rule).
void ScriptText::indexBookmarks(const std::wstring& bookmarkWord) {
    m_bookmarks.clear();
    m_firstBookmark.clear();
    const std::string word = platform::toUtf8(bookmarkWord);
    bool textBlock = false;
    std::wstring decoded;
    size_t number = 0;
    for (size_t start = 0; start < m_text.size(); ++number) {
        const size_t feed = lineEnd(start);
        const size_t end = feed < m_text.size() ? feed + 1 : feed; // the line with its line feed
        size_t pos = start;
        start = end;
        while (pos < end && isBlank(m_text[pos]))
            ++pos;
        if (pos >= end) continue;
        if (m_text[pos] == '"')
            textBlock = true;
        else if (m_text[pos] == '~') {
            textBlock = false;
            ++pos;
        }
        if (word.empty() || m_text.compare(pos, word.size(), word) != 0) continue;
        const size_t afterWord = pos + word.size();
        if (afterWord >= end || !isBlank(m_text[afterWord])) continue;
        platform::assignFromUtf8(m_text.data() + pos, end - pos, decoded);
        std::vector<std::wstring> tokens = NHelper::tokenize(decoded);
        if (tokens.size() < 2) continue;
        m_firstBookmark.emplace(tokens[1], m_bookmarks.size());
        m_bookmarks.push_back(Bookmark{static_cast<int>(number + 1), textBlock, std::move(tokens)});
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
