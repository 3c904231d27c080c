#pragma once
// Placeholder until the script parser lands: the parser stack.
#include <deque>
#include <memory>

#include "script/Parser.h"

namespace qle {

class NParser {
public:
    NParser(const std::wstring& scriptName, const std::wstring& text) {
        m_parserDeque.push_back(std::make_shared<Parser>(scriptName, text, MAIN_SCRIPT));
        m_parserDeque.back()->parserIndex = 0;
    }
    // Once per frame: lets the current parser continue and pops a finished called parser.
    void stepFrame() {}
    std::deque<std::shared_ptr<Parser>> m_parserDeque;
};

} // namespace qle
