#pragma once
// Placeholder until the script parser lands: the interface the rest of the engine already calls.
#include <cstdint>
#include <string>
#include <vector>

namespace qle {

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

class Parser {
public:
    Parser(const std::wstring& name, const std::wstring& /*text*/, uint8_t type) : scriptName(name), parserType(type) {}
    void ReadScript(int /*targetLine*/) {}
    int parserIndex = -1;
    int readlineno = 0;
    std::wstring scriptName;
    uint8_t parserType = MAIN_SCRIPT;
    uint8_t m_ParserState = PARSE_FIN;
};

} // namespace qle
