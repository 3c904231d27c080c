#pragma once
// The seam between the parser and the commands: the parser hands every processed line to a dispatcher that
// the command layer installs at start-up, so the script layer never sees a handler.
#include <string>

#include "script/Parser.h"

namespace qle {

struct DispatchResult {
    bool accepted = false; // some command took the line
    bool sync = false;     // the line asks to be waited for
    int duration = 0;      // milliseconds the command takes
    int jumpLine = 0;      // a jump moved to this bookmark line of the same script
};

struct LineDispatcher {
    // Runs the first command that accepts tokens; sync is the line's synchronous prefix.
    DispatchResult (*dispatch)(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                               bool sync) = nullptr;
    // The text-line handler for lines inside a text block (newLine = the line opens a new paragraph).
    void (*textLine)(Parser& parser, const Parser::Tokens& tokens, const std::wstring& line,
                     bool newLine) = nullptr;
};

// Until a dispatcher is installed no command accepts a line and text-block lines are dropped.
void installLineDispatcher(const LineDispatcher& dispatcher);
const LineDispatcher& lineDispatcher();

} // namespace qle
