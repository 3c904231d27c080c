// Turning one script line into at most one command call: text blocks, comments, quotes, variables, the
// synchronous prefix, and the dispatch of the line to the first command that accepts it.
#include <cassert>

#include "platform/Clock.h"
#include "script/Dispatch.h"
#include "script/NovelCommands.h"
#include "script/Parser.h"
#include "services/Services.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool isQuote(wchar_t c) {
    return c == L'\'' || c == L'"';
}

// Joins quoted words into one token (quotes kept) and expands variables in the unquoted ones.
Parser::Tokens joinQuotesAndExpand(Parser::Tokens& tokens) {
    Parser::Tokens out;
    out.reserve(tokens.size());
    bool inQuote = false;
    for (std::wstring& token : tokens) {
        if (!inQuote && !token.empty() && isQuote(token[0])) {
            inQuote = true;
            out.emplace_back();
        }
        if (!inQuote) {
            if (token.find(L"{{") == std::wstring::npos)
                out.push_back(std::move(token));
            else
                out.push_back(variables::ExpandVariables(token));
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

bool Parser::textBlockLine(const std::wstring& line, const Tokens& tokens) {
    if (!textBlock()) return false;
    const auto textLine = lineDispatcher().textLine;
    if (!textLine) return true;
    if (startsWith(line, L"\""))
        textLine(tokens, line, true);
    else if (startsWith(line, L"-\""))
        textLine(tokens, line, false);
    else if (line.size() >= 2)
        textLine(tokens, L"-\"" + line, false);
    return true;
}

int Parser::RunTriggeredLine(const std::wstring& line) {
    Tokens tokens = NHelper::tokenize(line);
    if (tokens.empty()) return readlineno;
    return ParseTokens(line, tokens, true);
}

int Parser::ParseTokens(const std::wstring& rawLine, Tokens& tokensIn, bool triggered) {
    assert(Services::pNCommands != nullptr && "qle::Services::pNCommands != nullptr");
    if (tokensIn.empty()) {
        NHelper::OutputDebugStringN(
            L"WARNING. [Parser::ParseTokens] parseTokens.size() == 0. using Parser.curlineTokens \n");
        tokensIn = curlineTokens;
        if (tokensIn.empty()) return readlineno;
    }
    // The line is worked on in a copy: a handler that runs other lines must not change what this one sees.
    Tokens tokens = &tokensIn == &curlineTokens ? std::move(tokensIn) : tokensIn;
    // Most lines are used as written; a copy is made only when a tilde or a comment changes the line.
    std::wstring edited;
    const std::wstring* line = &rawLine;
    if (!triggered) {
        textBlockFlags.trim();
        if (startsWith(*line, L"~")) {
            // A tilde closes a text block and is not part of what follows it (~"Hello shows Hello).
            setTextBlock(false);
            if (!tokens[0].empty()) tokens[0].erase(0, 1);
            edited = line->substr(1);
            line = &edited;
        }
        if (textBlockLine(*line, tokens)) {
            if (curlineTokens.empty()) curlineTokens = tokens;
            return readlineno;
        }
    }
    if (line->find(L"//") != std::wstring::npos) {
        if (line != &edited) edited = *line;
        line = &edited;
        if (cutComment(edited)) tokens = NHelper::tokenize(edited);
    }
    if (line->size() >= 2 && (startsWith(*line, L"//") || startsWith(*line, L"~//"))) return readlineno;

    tokens = joinQuotesAndExpand(tokens);
    if (tokens.empty()) return readlineno;

    bool sync = false;
    if (!tokens[0].empty() && tokens[0][0] == L'.') {
        NHelper::OutputDebugStringN(L"[ParseTokens] SYNC COMMAND wants to be executed \n");
        tokens[0].erase(0, 1);
        sync = true;
    }

    Tokens saved;
    if (triggered) saved.swap(curlineTokens);
    curlineTokens = tokens; // the command tests of the vocabulary look at the processed line
    DispatchResult result;
    result.sync = sync;
    if (const auto dispatch = lineDispatcher().dispatch) result = dispatch(*this, *line, tokens, sync);
    if (triggered) curlineTokens.swap(saved);

    if (result.jumpLine != 0) return result.jumpLine;
    if (!result.accepted && tokens[0] != L"script_fin")
        NHelper::OutputDebugStringN(
            L"WARNING. [ParseTokens] UNKNOWN or INVALID COMMAND:'%s' script-name:%s curline:%i \n",
            tokens[0].c_str(), scriptName.c_str(), readlineno);
    startSyncWait(result);
    return readlineno;
}

// A command under the synchronous prefix (or a timed wait) holds the parser for its duration, except in
// skip mode.
void Parser::startSyncWait(const DispatchResult& result) {
    const NovelState* vars = Services::SysVars();
    if (!vars || !(vars->gameMode || vars->tweenAnimationDisplay) || !result.sync || result.duration < 1 ||
        vars->textReadMethod == 2)
        return;
    syncStart = platform::nowMs();
    syncDuration = result.duration;
    syncLine = readlineno;
    if (vars->gameMode) m_ParserState = SYNC_EXEC;
}

} // namespace qle
