// Turning one script line into at most one command call: text blocks, comments, quotes, variables, the
// synchronous prefix, and the dispatch of the line to the first command that accepts it.
#include <cassert>

#include "platform/Clock.h"
#include "script/Dispatch.h"
#include "script/LineClass.h"
#include "script/NovelCommands.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool Parser::textBlockLine(const std::wstring& line, const Tokens& tokens) {
    const auto textLine = lineDispatcher().textLine;
    if (!textLine) return true;
    if (startsWith(line, L"\""))
        textLine(*this, tokens, line, true);
    else if (startsWith(line, L"-\""))
        textLine(*this, tokens, line, false);
    else if (line.size() >= 2)
        textLine(*this, tokens, L"-\"" + line, false);
    return true;
}

int Parser::RunTriggeredLine(const std::wstring& line) {
    Tokens tokens = NHelper::tokenize(line);
    if (tokens.empty()) return readlineno;
    return ParseTokens(line, tokens, true);
}

int Parser::ParseTokens(const std::wstring& rawLine, Tokens& tokensIn, bool triggered) {
    assert(game.pNCommands != nullptr && "the vocabulary exists");
    if (tokensIn.empty()) {
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING. [Parser::ParseTokens] parseTokens.size() == 0. using Parser.curlineTokens \n");
        tokensIn = curlineTokens;
        if (tokensIn.empty()) return readlineno;
    }
    // The line is worked on in a copy: a handler that runs other lines must not change what this one sees.
    Tokens tokens = &tokensIn == &curlineTokens ? std::move(tokensIn) : tokensIn;
    if (!triggered) textBlockFlags.trim();
    std::wstring edited;
    const LineClass shape =
        classifyLine(rawLine, tokens, !triggered && textBlock(), triggered, edited, &game);
    if (shape.closesTextBlock) setTextBlock(false);
    if (shape.kind == LineKind::text) {
        textBlockLine(*shape.line, tokens);
        if (curlineTokens.empty()) curlineTokens = tokens;
        return readlineno;
    }
    if (shape.kind != LineKind::command) return readlineno;
    const std::wstring* line = shape.line;
    const bool sync = shape.sync;
    if (sync)
        NHelper::OutputDebugStringN(Severity::info, L"[ParseTokens] SYNC COMMAND wants to be executed \n");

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
            Severity::warning,
            L"WARNING. [ParseTokens] UNKNOWN or INVALID COMMAND:'%s' script-name:%s curline:%i \n",
            tokens[0].c_str(), scriptName.c_str(), readlineno);
    startSyncWait(result);
    return readlineno;
}

// A command under the synchronous prefix (or a timed wait) holds the parser for its duration, except in
// skip mode.
void Parser::startSyncWait(const DispatchResult& result) {
    const NovelState* vars = game.SysVars();
    if (!vars || !(vars->gameMode || vars->tweenAnimationDisplay) || !result.sync || result.duration < 1 ||
        vars->textReadMethod == ReadMethod::skip)
        return;
    syncStart = platform::nowMs();
    syncDuration = result.duration;
    syncLine = readlineno;
    if (vars->gameMode) m_ParserState = SYNC_EXEC;
}

} // namespace qle
