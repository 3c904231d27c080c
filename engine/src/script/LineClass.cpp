#include "script/LineClass.h"

#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

using Tokens = std::vector<std::wstring>;

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool isQuote(wchar_t c) {
    return c == L'\'' || c == L'"';
}

// Joins quoted words into one token (quotes kept) and expands variables in the unquoted ones.
Tokens joinQuotesAndExpand(Tokens& tokens, Game* expandIn) {
    Tokens out;
    out.reserve(tokens.size());
    bool inQuote = false;
    for (std::wstring& token : tokens) {
        if (!inQuote && !token.empty() && isQuote(token[0])) {
            inQuote = true;
            out.emplace_back();
        }
        if (!inQuote) {
            if (!expandIn || token.find(L"{{") == std::wstring::npos)
                out.push_back(std::move(token));
            else
                out.push_back(variables::ExpandVariables(*expandIn, token));
            continue;
        }
        std::wstring& joined = out.back();
        if (!joined.empty()) joined += L' ';
        joined += token;
        if (!token.empty() && isQuote(token.back())) inQuote = false;
    }
    return out;
}

// Cuts a trailing "//" comment, unless the slashes follow a colon (a link such as http://...). Returns true
// when the line changed.
bool cutComment(std::wstring& line) {
    const size_t p = line.find(L"//");
    if (p == std::wstring::npos || p < 2 || line[p - 1] == L':') return false;
    if (line.size() > 1 && line[0] == L'~')
        line = line.substr(1, p - 1);
    else
        line.erase(p);
    return true;
}

} // namespace

LineClass classifyLine(const std::wstring& rawLine, Tokens& tokens, bool inTextBlock, bool triggered,
                       std::wstring& edited, Game* expandIn) {
    LineClass out;
    // Most lines are used as written; a copy is made only when a tilde or a comment changes the line.
    out.line = &rawLine;
    if (!triggered) {
        if (startsWith(rawLine, L"~")) {
            // A tilde closes a text block and is not part of what follows it (~"Hello shows Hello).
            out.closesTextBlock = true;
            inTextBlock = false;
            if (!tokens.empty() && !tokens[0].empty()) tokens[0].erase(0, 1);
            edited = rawLine.substr(1);
            out.line = &edited;
        }
        if (inTextBlock) {
            // A whole-line comment is a comment in a text block too: authors annotate their dialogue.
            const bool comment = !tokens.empty() && startsWith(tokens[0], L"//");
            out.kind = comment ? LineKind::comment : LineKind::text;
            return out;
        }
    }
    if (out.line->find(L"//") != std::wstring::npos) {
        if (out.line != &edited) edited = *out.line;
        out.line = &edited;
        if (cutComment(edited)) tokens = NHelper::tokenize(edited);
    }
    const std::wstring& line = *out.line;
    if (line.size() >= 2 && (startsWith(line, L"//") || startsWith(line, L"~//"))) {
        out.kind = LineKind::comment;
        return out;
    }
    tokens = joinQuotesAndExpand(tokens, expandIn);
    if (tokens.empty()) return out;
    if (!tokens[0].empty() && tokens[0][0] == L'.') {
        tokens[0].erase(0, 1);
        out.sync = true;
    }
    out.kind = LineKind::command;
    return out;
}

} // namespace qle
