/*
 * Runs the stack of script parsers for one game. The constructors push the main script as parser
 * 0, and push appends called scripts up to kMaxDepth, storing each parser's depth as its
 * parserIndex. stepFrame, called every frame, lets the back parser read and then pops it once it
 * is a finished called script. The LineContext queries read the front (main) or back (current)
 * parser and return -1 or false on an empty stack.
 */
#include "script/NParser.h"

#include <algorithm>
#include <cassert>

#include "platform/DebugOutput.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

NParser::NParser(Game& owner, const std::wstring& scriptName, const std::wstring& text) : game(owner) {
    push(std::make_shared<Parser>(game, scriptName, text, MAIN_SCRIPT));
}

NParser::NParser(Game& owner, const std::wstring& scriptName, std::string utf8) : game(owner) {
    push(std::make_shared<Parser>(game, scriptName, std::move(utf8), MAIN_SCRIPT));
}

NParser::NParser(Game& owner) : game(owner) {
    // The deque stays empty: back() and front() assert until a parser is pushed.
    platform::debugOutput(std::string("WARNING: NParser CONSTRUCTOR CALLED WITH NO ARGUMENTS \n"));
}

std::shared_ptr<Parser> NParser::back() const {
    assert(m_parserDeque.empty() == false && "m_parserDeque.empty( ) == false");
    return m_parserDeque.back();
}

std::shared_ptr<Parser> NParser::front() const {
    assert(m_parserDeque.empty() == false && "m_parserDeque.empty() == false");
    return m_parserDeque.front();
}

bool NParser::push(const std::shared_ptr<Parser>& parser) {
    if (full()) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR: [NParser] script nesting deeper than %i. not started: %s \n",
                                    static_cast<int>(kMaxDepth), parser->scriptName.c_str());
        return false;
    }
    m_parserDeque.push_back(parser);
    // The index is the parser's depth. The first push onto an empty stack gets 0 and becomes the
    // main parser.
    parser->parserIndex = static_cast<int>(m_parserDeque.size()) - 1;
    return true;
}

void NParser::pop() {
    if (!m_parserDeque.empty()) m_parserDeque.pop_back();
}

void NParser::keepOnlyMainParser() {
    // Erases from position 1 to the end, so the main parser survives, and a stack of fewer than
    // two is left unchanged.
    if (m_parserDeque.size() >= 2) m_parserDeque.erase(m_parserDeque.begin() + 1, m_parserDeque.end());
}

void NParser::finishCalledParsers(size_t keep) {
    // Starting at max(keep, 1) spares the main parser even when keep is 0. For example, with four
    // parsers and keep = 2, parsers 2 and 3 are marked finished but stay on the stack until
    // stepFrame pops them, one per frame.
    for (size_t i = std::max<size_t>(keep, 1); i < m_parserDeque.size(); ++i)
        m_parserDeque[i]->setState(PARSE_SCRIPT_FIN);
}

int NParser::find(const std::wstring& scriptName) const {
    // The search runs from the main parser upward, so a script on the stack twice reports its
    // lowest index.
    for (size_t i = 0; i < m_parserDeque.size(); ++i)
        if (m_parserDeque[i]->scriptName == scriptName) return static_cast<int>(i);
    return -1;
}

void NParser::stepFrame() {
    if (m_parserDeque.empty()) return;
    // Hold the parser: a command it runs may pop it from the stack.
    const std::shared_ptr<Parser> current = m_parserDeque.back();
    Game& owner = game; // this object may be gone after the next line
    current->AutoContScript_ifNeeded();
    // A line it read may have replaced the whole stack (a save slot was loaded): this object is gone then.
    if (owner.PeekParserStack() != this) return;
    // With only the main parser left (size 1), nothing is popped, even when it has reached its
    // end.
    if (m_parserDeque.size() > 1 &&
        (m_parserDeque.back()->getState() == PARSE_SCRIPT_FIN || m_parserDeque.back()->isAtEnd())) {
        NHelper::OutputDebugStringN(
            Severity::info, L"AutoContScript_ifNeeded(start): CurParser(not main) finished normally: pop\n");
        pop();
        NHelper::OutputDebugStringN(Severity::info,
                                    L"AutoContScript_ifNeeded(fin): cur pushed parser count:%i \n",
                                    static_cast<int>(m_parserDeque.size()));
    }
}

int32_t NParser::mainLine() const {
    return m_parserDeque.empty() ? -1 : m_parserDeque.front()->readlineno;
}

bool NParser::position(std::wstring& script, int32_t& line) const {
    if (m_parserDeque.empty()) return false;
    script = m_parserDeque.back()->scriptName;
    line = m_parserDeque.back()->readlineno;
    return true;
}

int NParser::currentType() const {
    return m_parserDeque.empty() ? -1 : m_parserDeque.back()->parserType;
}

int NParser::currentState() const {
    return m_parserDeque.empty() ? -1 : m_parserDeque.back()->getState();
}

void NParser::continueCurrent() {
    if (!m_parserDeque.empty()) m_parserDeque.back()->setState(PARSE_CONT);
}

} // namespace qle
