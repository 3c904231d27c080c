#pragma once
// The dispatch table: which command a processed line belongs to, asked in a fixed order.
#include <string>

#include "script/Parser.h"

namespace qle {

struct DispatchResult {
    bool accepted = false; // some command took the line
    bool sync = false;     // the line asks to be waited for
    int duration = 0;      // milliseconds the command takes
    int jumpLine = 0;      // a jump moved to this bookmark line of the same script
};

// Runs the first command whose test accepts tokens. Prefix commands claim every line whose first token
// starts with their word, so the order matters (alphaFadein before alpha, for example).
DispatchResult dispatchLine(Parser& parser, const std::wstring& line, const Parser::Tokens& tokens,
                            bool sync);

} // namespace qle
