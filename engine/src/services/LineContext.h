#pragma once
// Where the running script stands, for everything below the script layer: line-keyed histories take their
// keys from it, the log names the script and line of a message, entities ask which kind of parser created
// them. The parser stack answers once it exists (Game::SetParserStack installs it); without one every
// answer is "no parser".
#include <cstdint>
#include <string>

namespace qle {

class Game;

enum ParserState : uint8_t {
    PARSE_STOP = 0,
    PARSE_CONT = 1,
    PARSE_FIN = 2,
    PARSE_SCRIPT_FIN = 3,
    SYNC_EXEC = 4,
    WAIT_BUTTON_SELECT = 5,
    WAIT_MSGBOX_SELECT = 6,
    WAIT_MOVIE_FIN = 7,
    WAIT_MOVIE_FIN_USER_CAN_END = 8,
    WAIT_TEXT_INPUT = 9,
};

enum ParserType : uint8_t { MAIN_SCRIPT = 1, CALLED_SCRIPT = 2, MSGBOX_SCRIPT = 5 };

class LineContext {
public:
    virtual ~LineContext() = default;
    virtual bool hasMainParser() const = 0;
    // The main parser's current line; -1 without a main parser.
    virtual int32_t mainLine() const = 0;
    // The current (top) parser's script name and line; false without a parser.
    virtual bool position(std::wstring& script, int32_t& line) const = 0;
    // The current parser's type and state; -1 without a parser.
    virtual int currentType() const = 0;
    virtual int currentState() const = 0;
    // Lets a current parser that merely stopped reading go on (state PARSE_CONT).
    virtual void continueCurrent() = 0;
};

} // namespace qle
