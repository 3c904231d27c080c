#include "script/Parser.h"

#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/Utf8.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle {

namespace {
bool gameMode(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->gameMode;
}
bool gameOver(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->gameOver;
}
int mainParserLine(Game& game) {
    const std::shared_ptr<Parser> main = game.MainParser();
    return main ? main->readlineno : 0;
}

// The reads of a frame share one budget: a called script is read at once, inside the caller's line, and a
// frame may read again after a called script ends (or skip reads page after page). Each read timing only
// itself let a script that saves and calls itself run 63 levels of saves in one frame of three seconds, with
// nothing drawn and no input taken. Only reading counts (what the frame does besides is not charged), so the
// first read of every frame reads at least a line. Outside a frame (start-up) each outermost read has a
// budget of its own.
struct ReadNesting {
    int depth = 0;          // reads running, one inside the other
    int frames = 0;         // frames open (FrameReads)
    int64_t start = 0;      // when the budget of the running reads began
    int64_t entered = 0;    // when the outermost running read began
    int64_t frameSpent = 0; // reading done in the open frame before the running read
};

class NestedRead {
public:
    explicit NestedRead(Game& game) : m_nesting(game.part<ReadNesting>()) {
        if (m_nesting.depth++ > 0) return;
        m_nesting.entered = platform::nowMs();
        m_nesting.start = m_nesting.entered - (m_nesting.frames > 0 ? m_nesting.frameSpent : 0);
    }
    ~NestedRead() {
        if (--m_nesting.depth == 0 && m_nesting.frames > 0)
            m_nesting.frameSpent += platform::nowMs() - m_nesting.entered;
    }
    NestedRead(const NestedRead&) = delete;
    NestedRead& operator=(const NestedRead&) = delete;
    int64_t start() const { return m_nesting.start; }

private:
    ReadNesting& m_nesting;
};
} // namespace

FrameReads::FrameReads(Game& game) : m_game(game) {
    ReadNesting& nesting = game.part<ReadNesting>();
    if (nesting.frames++ == 0) nesting.frameSpent = 0;
}

FrameReads::~FrameReads() {
    --m_game.part<ReadNesting>().frames;
}

Parser::Parser(Game& owner, const std::wstring& name, const std::wstring& text, uint8_t type)
    : Parser(owner, name, platform::toUtf8(text), type) {}

Parser::Parser(Game& owner, const std::wstring& name, std::string utf8, uint8_t type)
    : game(owner), scriptName(name), parserType(type) {
    m_infile.load(std::move(utf8), bookmarkWord());
    CheckStream();
    if (parserType == MAIN_SCRIPT)
        NHelper::OutputDebugStringN(Severity::info, L"[Parser] CREATING MAIN PARSER... \n");
    // The main parser is made before the novel state, when the log keeps format texts as they are.
    LogFormatted(Severity::info, L"\n[Parser] CONSTRUCTOR: script opened. filename: \"%s\" \n",
                 scriptName.c_str());
}

namespace {
struct SerialPart {
    uint64_t last = 0;
};
} // namespace

uint64_t Parser::nextSerial(Game& game) {
    return ++game.part<SerialPart>().last;
}

Parser::~Parser() {
    m_infile.clear();
    NHelper::OutputDebugStringN(Severity::info, L"[~Parser] DESTRUCTION complete. final_script:\"%s\" \n",
                                scriptName.c_str());
    platform::debugOutput(std::string("[~Parser] DESTRUCTION COMPLETE\n"));
}

bool Parser::CheckStream() {
    if (m_infile.good()) return true;
    NHelper::OutputDebugStringN(Severity::warning,
                                L"\n[Parser] WARNING: SCRIPT CORRUPTED OR NOT LOADED!!! \"%s\" \n",
                                scriptName.c_str());
    return false;
}

bool Parser::HasParserAbove() const {
    if (parserIndex == -1) return false;
    const qle::NParser* stack = game.NParser();
    return stack && static_cast<int>(stack->size()) > parserIndex + 1;
}

bool Parser::textBlock() {
    return textBlockFlags.currentAtLine();
}
void Parser::setTextBlock(bool inBlock) {
    textBlockFlags.set(inBlock, false);
}

void Parser::ReadScript(int target) {
    if (gameOver(game) || m_ParserState == PARSE_STOP) return;
    if (runawayResting()) return;
    const int64_t start = platform::nowMs();
    const NestedRead nested(game);
    targetLine = target;
    ++readlineno;
    curlineTokens.clear();
    PrepareState();
    NovelState* vars = game.SysVars();
    const bool mute = m_runawayReported && vars && vars->loggingEnabled;
    if (mute) vars->loggingEnabled = false;
    ReadLoop(nested.start());
    if (mute && (vars = game.SysVars())) vars->loggingEnabled = true;
    --readlineno;
    if (!m_leftTrackers.empty()) writeTrackers(false);
    if (gameOver(game)) return;
    NHelper::OutputDebugStringN(
        Severity::info,
        L"[Parser::ReadScript] duration:%ims. script:%s read until line:%i (mainscriptline:%i) \n\n",
        static_cast<int>(platform::nowMs() - start), scriptName.c_str(), readlineno, mainParserLine(game));
}

void Parser::PrepareState() {
    if (m_ParserState == SYNC_EXEC && readlineno <= syncLine) {
        m_ParserState = PARSE_CONT; // a read from before the wait's line cancels it
        return;
    }
    if (!gameMode(game) && m_ParserState >= PARSE_SCRIPT_FIN && m_ParserState <= WAIT_MOVIE_FIN)
        m_ParserState = PARSE_CONT;
    if (m_ParserState == PARSE_FIN) m_ParserState = PARSE_CONT;
}

void Parser::ReadLoop(int64_t start) {
    if (m_ParserState == PARSE_FIN) m_ParserState = PARSE_CONT;
    std::wstring line;
    bool spent = false;
    while (!ReadScriptBreak()) {
        if ((spent = budgetSpent(start))) break;
        curlineTokens.clear();
        // A read that finds no further line ends the text; it is not a line and is neither tracked nor
        // counted.
        if (!m_infile.readLine(line)) continue;
        UpdateLineTracker();
        textBlockFlags.trim();
        curlineTokens = NHelper::tokenize(line);
        if (!curlineTokens.empty()) {
            const int n = ParseTokens(line, curlineTokens, false);
            if (n != readlineno) ReadScriptJumpedToLine(n);
        }
        ++readlineno;
        if (!gameMode(game) && m_ParserState != SYNC_EXEC) m_ParserState = PARSE_CONT;
    }
    m_spentReads = spent ? m_spentReads + 1 : 0;
    if (spent) return; // still reading: the next frame goes on from here
    m_runawayReported = false;
    m_jumpsSinceWait = 0;
    if (curlineTokens.size() == 1 && curlineTokens[0] == L"script_fin")
        m_ParserState = PARSE_SCRIPT_FIN;
    else if (m_ParserState == PARSE_CONT && !HasParserAbove())
        m_ParserState = PARSE_FIN;
}

// Only gameplay reads are bounded: the editor reads to a target line and must get there in one call.
bool Parser::budgetSpent(int64_t start) {
    if (!gameMode(game) || targetLine != -1) return false;
    const int64_t spent = platform::nowMs() - start;
    if (spent < kReadBudgetMs) return false;
    if (m_spentReads + 1 >= kRunawayReads && m_jumpsSinceWait >= kRunawayJumps && !m_runawayReported) {
        m_runawayReported = true;
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"WARNING: [Parser::ReadScript] script:%s line:%i has been read for more than "
            L"%ims without waiting (a jump loop?); reading goes on once a second \n",
            scriptName.c_str(), readlineno, static_cast<int>(kReadBudgetMs * kRunawayReads));
    }
    return true;
}

bool Parser::runawayResting() {
    if (!m_runawayReported) return false;
    const int64_t now = platform::nowMs();
    if (now - m_lastRunawayRead < kRunawayPauseMs) return true;
    m_lastRunawayRead = now;
    return false;
}

// A parser taken off the stack while it read (a slot loaded by one of its lines replaced the stack, a jump
// ended the called scripts) reads no further line: those lines belong to a play that is gone.
bool Parser::leftStack() const {
    if (parserIndex == -1) return false;
    const qle::NParser* stack = game.NParser();
    return !stack || parserIndex >= static_cast<int>(stack->size()) ||
           stack->m_parserDeque[static_cast<size_t>(parserIndex)].get() != this;
}

bool Parser::ReadScriptBreak() {
    if (leftStack() || HasParserAbove()) return true;
    if (m_infile.eof() || m_ParserState != PARSE_CONT) {
        if (m_ParserState == PARSE_FIN)
            NHelper::OutputDebugStringN(Severity::info, L"[Parser::ReadScriptBreak] PARSE_FIN \n");
        else
            NHelper::OutputDebugStringN(Severity::info,
                                        L"[Parser::ReadScriptBreak] m_infile.eof() || m_ParserState != "
                                        L"PARSE_CONT. m_ParserState:%i \n",
                                        static_cast<int>(m_ParserState));
        return true;
    }
    if (gameOver(game)) return true;
    if (parserIndex != 0 && !curlineTokens.empty() && curlineTokens[0] == L"script_fin") {
        m_ParserState = PARSE_SCRIPT_FIN;
        return true;
    }
    return targetLine != -1 && readlineno > targetLine;
}

void Parser::ReadScriptJumpedToLine(int n) {
    NHelper::OutputDebugStringN(
        Severity::info, L"[Parser::ReadScriptJumpedToLine] jump occured from:%i to line:%i (+refline:%i) \n",
        readlineno, n, n + refline);
    readlineno = n;
}

void Parser::AutoContScript_ifNeeded() {
    if (!gameMode(game)) return;
    if (m_ParserState == SYNC_EXEC && platform::nowMs() - syncStart >= syncDuration) {
        NHelper::OutputDebugStringN(
            Severity::info, L"[AutoContScript_ifNeeded] SYNC_EXEC COMPLETE. duration:%ims \n", syncDuration);
        m_ParserState = PARSE_CONT;
        syncStart = platform::nowMs();
        syncDuration = 0;
    }
    if (m_ParserState == PARSE_CONT) {
        NHelper::OutputDebugStringN(
            Severity::info,
            L"[AutoContScript_ifNeeded] PARSE_CONT: AUTO CONTINUE SCRIPT. start_readlineno:%i \n",
            readlineno);
        ReadScript(-1);
    }
}

void Parser::GotoLine(int n) {
    if (n == 0) m_infile.clearFlags();
    m_infile.seekLine(n);
}

void Parser::ResetToLine(int n) {
    if (!gameMode(game) && parserType == MAIN_SCRIPT) game.RemoveEntitiesFromLine(n);
    m_infile.clearFlags();
    GotoLine(n);
    readlineno = n - 1;
    textBlockFlags.trim();
    if (NovelState* vars = game.SysVars()) {
        vars->buttonBasicResources.trim();
        vars->textAutoWait.trim();
    }
}

} // namespace qle
