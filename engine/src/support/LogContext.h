#pragma once
// What the debug log needs to know about the running game, supplied by the services layer so that the log
// itself depends on nothing above it. Every hook may be null: the log then behaves as if no novel state
// existed.
#include <string>

namespace qle {

struct LogContext {
    // True once a novel state exists; before that messages are written unformatted.
    bool (*hasNovelState)() = nullptr;
    bool (*loggingEnabled)() = nullptr;
    bool (*gameMode)() = nullptr;
    // Current parser's script name and line; false when there is no parser.
    bool (*scriptPosition)(std::wstring& script, int& line) = nullptr;
    // Main parser's current line, for the once-per-line number warning; -1 without a parser.
    int (*mainParserLine)() = nullptr;
};

void setLogContext(const LogContext& context);
const LogContext& logContext();

} // namespace qle
