#pragma once
// The parser stack: the main parser at the front, scripts called from it (and message-box scripts) above it.
// Only the back parser reads.
#include <deque>
#include <memory>

#include "script/Parser.h"
#include "services/LineContext.h"

namespace qle {

class Game;

class NParser : public LineContext {
public:
    // Deepest nesting of called scripts; a script that calls itself stops here instead of exhausting memory.
    static constexpr size_t kMaxDepth = 64;

    NParser(Game& owner, const std::wstring& scriptName, const std::wstring& text);
    NParser(Game& owner, const std::wstring& scriptName, std::string utf8); // the main script's text as read
    explicit NParser(Game& owner); // empty stack (a save slot is being loaded)

    Game& game;

    std::shared_ptr<Parser> back() const;  // current parser
    std::shared_ptr<Parser> front() const; // main parser
    // Appends parser and sets its parserIndex; refused (logged) when the stack is at its depth limit.
    bool push(const std::shared_ptr<Parser>& parser);
    void pop();
    size_t size() const { return m_parserDeque.size(); }
    bool full() const { return m_parserDeque.size() >= kMaxDepth; }
    void keepOnlyMainParser();
    // Marks every called script above the first keep parsers (the main one always stays) as finished.
    void finishCalledParsers(size_t keep = 1);
    int find(const std::wstring& scriptName) const;
    bool contains(const std::wstring& scriptName) const { return find(scriptName) != -1; }

    // Where the stack stands: the main parser's line, the current parser's script and line.
    bool hasMainParser() const override { return !m_parserDeque.empty(); }
    int32_t mainLine() const override;
    bool position(std::wstring& script, int32_t& line) const override;
    int currentType() const override;
    int currentState() const override;
    void continueCurrent() override;

    // Once per frame: lets the current parser continue, then pops it if it is a finished called script.
    void stepFrame();

    std::deque<std::shared_ptr<Parser>> m_parserDeque;
};

} // namespace qle
