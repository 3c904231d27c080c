#pragma once
// How a script line is read before any command sees it: the tilde that closes a text block, lines of an
// open text block, comments, quote joining, variable expansion and the synchronous prefix. The parser's
// dispatch and the script checker both classify lines here, so they cannot disagree.
#include <string>
#include <vector>

namespace qle {

class Game;

enum class LineKind {
    blank,   // nothing to run (no tokens after comments and quotes)
    comment, // a whole-line comment
    text,    // a line inside an open text block: shown as text, never dispatched
    command, // offered to the command table
};

struct LineClass {
    LineKind kind = LineKind::blank;
    bool closesTextBlock = false; // the line started with '~'
    bool sync = false;            // the '.' prefix was removed from the first token
    // The line as commands and the text-line handler see it: the raw line or `edited`.
    const std::wstring* line = nullptr;
};

// Classifies rawLine with its tokens (NHelper::tokenize of the raw line). tokens becomes the processed
// list the command table is offered (for text lines: the tokens the text-line handler gets). inTextBlock
// is whether a text block is open before the line; triggered lines (triggers, timers, buttons) never take
// part in text blocks. expandIn: the game whose variables replace the references in unquoted tokens; nullptr
// keeps them. `edited` holds the line when the tilde or a comment changes it.
LineClass classifyLine(const std::wstring& rawLine, std::vector<std::wstring>& tokens, bool inTextBlock,
                       bool triggered, std::wstring& edited, Game* expandIn);

} // namespace qle
