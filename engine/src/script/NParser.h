#pragma once
// The parser stack: the main parser at the front, scripts called from it (and message-box scripts) above it.
// Only the back parser reads.
#include <deque>
#include <memory>

#include "script/Parser.h"

namespace qle {

class NParser {
public:
    // Deepest nesting of called scripts; a script that calls itself stops here instead of exhausting memory.
    static constexpr size_t kMaxDepth = 64;

    NParser(const std::wstring& scriptName, const std::wstring& text);
    NParser(); // empty stack (a save slot is being loaded)

    std::shared_ptr<Parser> back() const;  // current parser
    std::shared_ptr<Parser> front() const; // main parser
    // Appends parser and sets its parserIndex; refused (logged) when the stack is at its depth limit.
    bool push(const std::shared_ptr<Parser>& parser);
    void pop();
    size_t size() const { return m_parserDeque.size(); }
    bool full() const { return m_parserDeque.size() >= kMaxDepth; }
    void keepOnlyMainParser();
    void finishCalledParsers();
    int find(const std::wstring& scriptName) const;
    bool contains(const std::wstring& scriptName) const { return find(scriptName) != -1; }

    // Once per frame: lets the current parser continue, then pops it if it is a finished called script.
    void stepFrame();

    std::deque<std::shared_ptr<Parser>> m_parserDeque;
};

} // namespace qle
