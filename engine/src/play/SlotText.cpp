/*
 * Splits a script's text into lines and gives each line an identity that does not depend on its
 * position, so a saved parser line can be found again after the script is edited. A saved line is
 * kept as a 31-bit FNV-1a hash of its trimmed text, plus the nearest bookmark line at or above it
 * and the distance from that bookmark. anchorOf builds this anchor and relocateLine resolves it
 * against the current lines, both counting from 1. loopTweenCommand separately checks whether a
 * command is a loop that repeats a tween command.
 */
#include "play/SlotText.h"

#include <cstdlib>

#include "commands/CommandSignature.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Drops spaces, tabs and carriage returns from both ends; an all-blank line gives an empty string,
// so every blank line hashes alike.
std::wstring trimmed(const std::wstring& s) {
    const size_t a = s.find_first_not_of(L" \t\r");
    if (a == std::wstring::npos) return {};
    return s.substr(a, s.find_last_not_of(L" \t\r") - a + 1);
}

// The bookmark's name when line is a bookmark line, else empty.
std::wstring bookmarkName(const std::wstring& line, const std::wstring& word) {
    std::vector<std::wstring> t = NHelper::tokenize(line);
    if (t.size() < 2) return {};
    // A leading '~' on the first token is ignored, so "~word name" names the same bookmark as
    // "word name"; a line with fewer than two tokens is never a bookmark.
    if (!t[0].empty() && t[0][0] == L'~') t[0].erase(0, 1);
    return t[0] == word ? t[1] : std::wstring();
}

// Returns the 1-based number of the first line naming this bookmark, or 0; the name must be
// non-empty, since every non-bookmark line yields an empty name and would match.
int32_t bookmarkLine(const std::vector<std::wstring>& lines, const std::wstring& name,
                     const std::wstring& word) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (bookmarkName(lines[i], word) == name) return static_cast<int32_t>(i) + 1;
    return 0;
}

// The line with the hash nearest to around (1-based), or -1.
int32_t nearestMatch(const std::vector<std::wstring>& lines, int32_t around, uint32_t hash) {
    const int32_t count = static_cast<int32_t>(lines.size());
    for (int32_t d = 0; d <= count; ++d)
        for (const int32_t n : {around - d, around + d})
            if (n >= 1 && n <= count && scriptLineHash(lines[static_cast<size_t>(n - 1)]) == hash) return n;
    return -1;
}

} // namespace

std::vector<std::wstring> splitScriptLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

uint32_t scriptLineHash(const std::wstring& line) {
    uint32_t h = 2166136261u;
    for (wchar_t c : trimmed(line)) {
        h ^= static_cast<uint32_t>(c);
        h *= 16777619u;
    }
    return h & 0x7fffffffu; // stays a positive int in the document
}

LineAnchor anchorOf(const std::vector<std::wstring>& lines, int32_t n, const std::wstring& word) {
    LineAnchor a;
    if (n < 1 || n > static_cast<int32_t>(lines.size())) return a;
    a.hash = scriptLineHash(lines[static_cast<size_t>(n - 1)]);
    a.offset = n;
    for (int32_t i = n; i >= 1; --i) {
        const std::wstring name = bookmarkName(lines[static_cast<size_t>(i - 1)], word);
        if (!name.empty()) {
            a.bookmark = name;
            a.offset = n - i;
            break;
        }
    }
    return a;
}

int32_t relocateLine(const std::vector<std::wstring>& lines, int32_t savedLine, const LineAnchor& anchor,
                     const std::wstring& word) {
    const int32_t count = static_cast<int32_t>(lines.size());
    if (savedLine >= 1 && savedLine <= count &&
        scriptLineHash(lines[static_cast<size_t>(savedLine - 1)]) == anchor.hash)
        return savedLine;
    // Without a bookmark, base is 0 and anchorOf stored the absolute line as offset, so the search
    // centres on the old line number; a bookmark no longer in the script makes the search centre
    // on savedLine.
    const int32_t base = anchor.bookmark.empty() ? 0 : bookmarkLine(lines, anchor.bookmark, word);
    if (!anchor.bookmark.empty() && base == 0) return nearestMatch(lines, savedLine, anchor.hash);
    return nearestMatch(lines, base + anchor.offset, anchor.hash);
}

bool loopTweenCommand(Game& game, const std::wstring& cmd) {
    const std::vector<std::wstring> t = NHelper::tokenize(cmd);
    // The words are the game's own: its command file may rename any of them.
    const auto word = [&game](const wchar_t* defaultWord) {
        return game.pNCommands->getCommand(defaultWord)->name();
    };
    if (t.empty() || t[0] != word(L"loop")) return false;
    // Where the repeated command stands follows the loop command's declaration.
    const CmdHandlers::Args args(game, L"loop", t);
    const std::vector<std::wstring> command = args.list(L"command");
    int32_t mode = 0;
    if (command.empty() || !args.number(L"mode", mode)) return false;
    // Exact words must match the whole command word; prefix words accept any command word that
    // starts with the game's word (rfind at position 0).
    static const wchar_t* exact[] = {L"fadein", L"fadeout", L"alphaFadein", L"alphaFadeout"};
    static const wchar_t* prefix[] = {L"move", L"rotate", L"zoom", L"alpha", L"rgb"};
    for (const wchar_t* w : exact)
        if (command[0] == word(w)) return true;
    for (const wchar_t* p : prefix)
        if (command[0].rfind(word(p), 0) == 0) return true;
    return false;
}

} // namespace qle::play
