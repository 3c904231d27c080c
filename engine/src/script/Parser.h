#pragma once
// One running script: its text, the line being read, its state, and the reading loop that hands every line
// to the dispatcher (ParseTokens) until a command makes it wait.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/LineContext.h"
#include "services/LineMap.h"
#include "script/ScriptText.h"

namespace qle {

struct DispatchResult;
class Game;

// Opened by the frame for its update: the reads of the frame share one read budget (Parser::kReadBudgetMs
// of reading, nested reads included). Reads outside a frame have a budget each.
class FrameReads {
public:
    explicit FrameReads(Game& game);
    ~FrameReads();
    FrameReads(const FrameReads&) = delete;
    FrameReads& operator=(const FrameReads&) = delete;

private:
    Game& m_game;
};

class Parser {
public:
    using Tokens = std::vector<std::wstring>;

    Parser(Game& owner, const std::wstring& name, const std::wstring& text, uint8_t type);
    // The same for a script's UTF-8 text as read from its file (held as it is, not decoded).
    Parser(Game& owner, const std::wstring& name, std::string utf8, uint8_t type);
    // The game whose script this is.
    Game& game;
    // This parser's number in its game, never given twice: a called script made after another returned may
    // sit at the same address, and pages tell the two apart by it.
    const uint64_t serial = nextSerial(game);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Reads and executes lines after readlineno until a command waits, the text ends or targetLine
    // (-1 = no limit) is passed.
    void ReadScript(int target);
    // Once per frame in gameplay mode: ends a finished synchronous wait and keeps reading when nothing waits.
    void AutoContScript_ifNeeded();

    // Positioning: the next read executes line n.
    void ResetToLine(int n);
    // Line number of the first bookmark called name (the next read executes the line after it), or -1.
    int GotoBookmark(const std::wstring& name);
    // Replaces this parser's script by Scripts/<name>, optionally at a bookmark; unchanged when unreadable.
    void GoToScript(const std::wstring& name, const std::wstring& bookmark);
    // Editor: new text for the script (fullReset restarts at line 1).
    void setScriptText(const std::wstring& name, const std::wstring& text, bool fullReset);
    // Gives values to the script variables declared by the bookmark jumped to.
    void PushScriptVarNames(const Tokens& values);

    // Writes the tracker of the current script and of every script left since the last write, in one write of
    // global0.xml.
    bool SaveCurReadlineTracker();
    bool LoadCurReadlineTracker();

    // Longest time one read may run before the frame goes on (events, drawing); the read continues in the
    // next frame. A script that never waits (a jump loop) keeps the window alive this way.
    static constexpr int64_t kReadBudgetMs = 100;
    // After this many reads in a row that used up their budget and this many jumps without a wait, the script
    // is taken to be in a loop that never waits (no script jumps that often between two waits otherwise): it
    // is reported once, then read one budget a second with its log muted (the loop has logged all it has to
    // say by then), so it can neither eat the processor nor fill the disk.
    static constexpr int kRunawayReads = 3;
    static constexpr int64_t kRunawayJumps = 10000;
    static constexpr int64_t kRunawayPauseMs = 1000;

    bool HasParserAbove() const;
    bool CheckStream();

    // Dispatches one line; returns readlineno, or the bookmark line a jump moved to. triggered = true for
    // command lines run on behalf of triggers, timers, buttons and message boxes.
    int ParseTokens(const std::wstring& line, Tokens& tokens, bool triggered);
    // Runs one stored command line (a trigger's, a timer's, a button's) on behalf of this parser.
    int RunTriggeredLine(const std::wstring& line);

    uint8_t getState() const { return m_ParserState; }
    void setState(uint8_t state) { m_ParserState = state; }
    // True once a read found no further line.
    bool isAtEnd() const { return m_infile.eof(); }

    // Text-block flag: whether the next line lies inside a block of dialogue text.
    bool textBlock();
    void setTextBlock(bool inBlock);

    int parserIndex = -1;
    int readlineno = 0;
    int targetLine = 0;
    Tokens curlineTokens;
    int refline = 0;
    std::wstring scriptName;
    std::map<int, int> readTracker;
    std::vector<std::pair<std::wstring, std::wstring>> m_script_vars;
    LineMap<bool> textBlockFlags{false};
    uint8_t m_ParserState = PARSE_FIN;
    uint8_t parserType = MAIN_SCRIPT;
    int64_t syncStart = 0; // steady milliseconds
    int syncDuration = 0;
    int syncLine = 0;

private:
    static uint64_t nextSerial(Game& game);
    void PrepareState();
    void ReadLoop(int64_t start); // start: when the budget of this read began (see FrameReads)
    bool ReadScriptBreak();
    bool leftStack() const;
    void ReadScriptJumpedToLine(int n);
    void UpdateLineTracker();
    void GotoLine(int n);
    void declareScriptVars(const ScriptText::Bookmark& bookmark);
    void ResetButtonBasicResources();
    bool isMainTrackerOwner() const;
    // Leaving a script: its tracker waits in m_leftTrackers for the write at the end of the read, so a loop
    // across scripts writes global0.xml once a frame at most.
    void keepTrackerOfLeftScript();
    bool writeTrackers(bool withCurrent);
    bool budgetSpent(int64_t start);
    bool runawayResting();
    std::wstring bookmarkWord(); // the bookmark command's current word
    bool textBlockLine(const std::wstring& line, const Tokens& tokens);
    void startSyncWait(const DispatchResult& result);

    ScriptText m_infile;
    std::map<std::wstring, std::map<int, int>> m_leftTrackers;
    int m_spentReads = 0;          // reads in a row that ended on the budget, not on a wait
    int64_t m_jumpsSinceWait = 0;  // jumps (to a bookmark or another script) made by those reads
    int64_t m_lastRunawayRead = 0; // steady milliseconds
    bool m_runawayReported = false;
};

} // namespace qle
