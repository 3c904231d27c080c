#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <thread>

#include <SFML/Graphics/Image.hpp>

#include "LogTestGame.h"
#include "StderrCapture.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "quillane/Engine.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

using namespace qle;
using qltest::LogTestGame;

namespace {
// Every test runs in its own process, so each one starts a fresh log in its own folder.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePath::prefix = L"";
        LogTestGame::novelState = true;
        LogTestGame::gameMode = false;
        LogTestGame::install();
    }
    std::string log() {
        DebugLog::flush();
        return qltest::readFile(m_dir / "debug.txt");
    }
    // The file without its start line.
    std::string body() {
        const std::string text = log();
        const size_t end = text.find("\n\n");
        return end == std::string::npos ? text : text.substr(end + 2);
    }

    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd{m_dir.path()};
};

// '0' in pattern stands for any decimal digit.
bool matchesPattern(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    return true;
}

struct BoxRecorder {
    std::vector<std::wstring> texts;
    BoxRecorder() {
        platform::setMessageBoxSink(
            [this](const std::wstring& text, const std::wstring&) { texts.push_back(text); });
    }
    ~BoxRecorder() { platform::setMessageBoxSink({}); }
};
} // namespace

TEST_F(DebugLogTest, FileUnderPathPrefixStartsWithTimeLine) {
    // The engine runs from a "Dlls" folder with "../" in front of every game path.
    std::filesystem::create_directories(m_dir / "Dlls");
    qltest::ScopedCwd inDlls(m_dir / "Dlls");
    GamePath::prefix = L"../";
    qltest::writeFile(m_dir / "debug.txt", "old contents of an earlier run\n");
    NHelper::OutputDebugStringN(Severity::info, L"[Init] hello\n");
    const std::string text = log();
    const std::string head = "LOG START TIME (d-m-y): ";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_TRUE(matchesPattern(text.substr(head.size(), 19), "00-00-0000 00:00:00")) << text;
    EXPECT_EQ(text.substr(head.size() + 19), "\n\n[Init] hello\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Dlls" / "debug.txt"));
}

TEST_F(DebugLogTest, MessagesFromSeveralThreadsKeepTheirOrder) {
    constexpr int kThreads = 4, kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                NHelper::OutputDebugStringN(Severity::info, L"thread %i message %i\n", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    const std::string text = body();
    std::vector<int> next(kThreads, 0);
    int total = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line); ++total) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d message %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
        ++next[t];
    }
    EXPECT_EQ(total, kThreads * kPerThread);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), total) << "lines torn apart or mixed";
}

TEST_F(DebugLogTest, FormatsWideArgumentsWithFlagsAndWidths) {
    NHelper::OutputDebugStringN(Severity::info, L"[%s] [%-6s] [%5s] [%.2s] [%c] %i %d %.2f 100%%\n",
                                L"Bild grün", L"ab", L"xy", L"東京都", L'é', -5, 42, 1.5);
    EXPECT_EQ(body(), "[Bild grün] [ab    ] [   xy] [東京] [é] -5 42 1.50 100%\n");
}

TEST_F(DebugLogTest, BeforeTheNovelStateFormatsAreWrittenUnexpanded) {
    LogTestGame::novelState = false;
    NHelper::OutputDebugStringN(Severity::info, L"[Init] %i textures from %s\n", 3, L"Images/");
    LogTestGame::novelState = true;
    NHelper::OutputDebugStringN(Severity::info, L"[Init] %i textures from %s\n", 3, L"Images/");
    EXPECT_EQ(body(), "[Init] %i textures from %s\n[Init] 3 textures from Images/\n");
}

TEST_F(DebugLogTest, DisabledLoggingDropsMessages) {
    NHelper::OutputDebugStringN(Severity::info, L"kept 1\n");
    LogTestGame::loggingEnabled = false;
    NHelper::OutputDebugStringN(Severity::info, L"dropped\n");
    LogTestGame::loggingEnabled = true;
    NHelper::OutputDebugStringN(Severity::info, L"kept 2\n");
    EXPECT_EQ(body(), "kept 1\nkept 2\n");
}

// A message longer than the format buffer was once replaced by an empty one: an ERROR with a long file name
// reached neither debug.txt nor the player, and autoplay reported a clean run.
TEST_F(DebugLogTest, LongMessagesAreLoggedCutWithTheirSeverity) {
    BoxRecorder boxes;
    LogTestGame::gameMode = true;
    const std::wstring name(1100, L'n');
    NHelper::OutputDebugStringN(Severity::info, L"before\n");
    NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n",
                                name.c_str()); // simple conversions
    NHelper::OutputDebugStringN(Severity::error, L"ERROR. %5s at %3i\n", name.c_str(),
                                7); // the C library's path
    NHelper::OutputDebugStringN(Severity::info, L"%s\n",
                                std::wstring(1022, L'y').c_str()); // 1023 characters: just fits
    NHelper::OutputDebugStringN(Severity::error, L"%s ERROR. at the end\n",
                                std::wstring(20000, L'z').c_str());
    NHelper::OutputDebugStringN(Severity::info, L"after\n");
    const std::string text = body();
    EXPECT_NE(text.find("before\nERROR. texture does not exist:" + std::string(1100, 'n') + " \nERROR. " +
                        std::string(1100, 'n') + " at   7\n" + std::string(1022, 'y') + "\n"),
              std::string::npos);
    EXPECT_NE(
        text.find(std::string(8192 - 200, 'z') + " [... 11827 more characters of an ERROR cut]\nafter\n"),
        std::string::npos);
    EXPECT_EQ(text.find(std::string(8193, 'z')), std::string::npos);
    EXPECT_EQ(boxes.texts.size(), 3u) << "each ERROR reaches the player";
}

TEST_F(DebugLogTest, CloseMarkerWritesQueuedMessagesThenStops) {
    for (int i = 0; i < 50; ++i)
        NHelper::OutputDebugStringN(Severity::info, L"line %i\n", i);
    NHelper::OutputDebugStringN(Severity::info, L"__CLOSE_DEBUG_LOG__");
    NHelper::OutputDebugStringN(Severity::info, L"after close\n");
    ::OutputDebugStringN(L"host after close\n");
    const std::string text = body();
    EXPECT_NE(text.find("line 49\n"), std::string::npos);
    EXPECT_EQ(text.find("after close"), std::string::npos);
    EXPECT_EQ(text.find("__CLOSE"), std::string::npos);
}

TEST_F(DebugLogTest, HostTextIsNeverReadAsAFormat) {
    LogTestGame::novelState = false;
    ::OutputDebugStringN(L"[Editor] 50% done %s %i\n");
    LogTestGame::novelState = true;
    ::OutputDebugStringN(L"[Editor] 50% done %s %i\n");
    EXPECT_EQ(body(), "[Editor] 50% done %s %i\n[Editor] 50% done %s %i\n");
}

TEST_F(DebugLogTest, ErrorsDuringPlayShowScriptAndLine) {
    BoxRecorder boxes;
    LogTestGame::gameMode = true;
    NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n", L"bg9.png");
    NHelper::OutputDebugStringN(Severity::warning, L"WARNING. only a warning\n");
    LogTestGame::hasParser = false;
    NHelper::OutputDebugStringN(Severity::error, L"(Init) ERROR. no parser\n");
    ASSERT_EQ(boxes.texts.size(), 2u);
    // The message keeps its own line feed; the box adds one before the script position.
    EXPECT_EQ(boxes.texts[0], L"[Quillane] ERROR. texture does not exist:bg9.png \n\n"
                              L"script: (Scripts/start.txt) lineno: 12");
    EXPECT_EQ(boxes.texts[1], L"[Quillane] (Init) ERROR. no parser\n\n");
    EXPECT_EQ(body(),
              "ERROR. texture does not exist:bg9.png \nWARNING. only a warning\n(Init) ERROR. no parser\n");
}

TEST_F(DebugLogTest, ErrorsInEditModeOnlyReachTheLog) {
    BoxRecorder boxes;
    LogTestGame::gameMode = false;
    NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n", L"bg9.png");
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(body(), "ERROR. texture does not exist:bg9.png \n");
}

// What a message is comes from its caller, never from its words: an info line that quotes "ERROR" opens no
// box and fails no autoplay run, a warning or an error counts whatever its text says. A host's line has no
// severity of its own and is read by its words. Every text reaches debug.txt as it was given.
struct RoutingCase {
    const char* name;
    bool fromHost; // through the exported log call, which takes no severity
    Severity severity;
    const wchar_t* text;
    bool strict;        // qlplay --autoplay --strict
    bool boxed;         // shown to the player
    int autoplayErrors; // what the autoplay run reports
};

class DebugLogRouting : public DebugLogTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(DebugLogRouting, SeverityDecidesBoxAndAutoplayCountTextIsKept) {
    const RoutingCase& c = GetParam();
    BoxRecorder boxes;
    setAutoplay(L"");
    setAutoplayStrict(c.strict);
    LogTestGame::gameMode = true;
    if (c.fromHost)
        ::OutputDebugStringN(c.text);
    else
        NHelper::OutputDebugStringN(c.severity, c.text);
    EXPECT_EQ(boxes.texts.size(), c.boxed ? 1u : 0u);
    EXPECT_EQ(fillAutoplayErrors(nullptr, 0), c.autoplayErrors);
    EXPECT_EQ(body(), NHelper::ws2s(c.text));
}

const wchar_t* const kMissingBookmark =
    L"[ExecuteJump] searched bookmark: 'b9' does not exist. restored script. \n";
const wchar_t* const kUnknownCommand = L"WARNING. [ParseTokens] UNKNOWN or INVALID COMMAND:'zzz' \n";

INSTANTIATE_TEST_SUITE_P(
    Severities, DebugLogRouting,
    ::testing::Values(
        RoutingCase{"InfoQuotingError", false, Severity::info, L"[Parser] line 3 says 'ERROR 404' \n", true,
                    false, 0},
        RoutingCase{"ErrorWithoutTheWord", false, Severity::error, L"texture bg9.png does not exist \n",
                    false, true, 1},
        RoutingCase{"WarningWithoutTheWordStrict", false, Severity::warning, kMissingBookmark, true, false,
                    1},
        RoutingCase{"WarningWithoutTheWordNotStrict", false, Severity::warning, kMissingBookmark, false,
                    false, 0},
        RoutingCase{"WarningQuotingError", false, Severity::warning,
                    L"WARNING. font 'ERROR.ttf' has no glyph \n", true, false, 0},
        RoutingCase{"InfoOfAStrictKind", false, Severity::info, kUnknownCommand, true, false, 0},
        RoutingCase{"WarningOfAStrictKind", false, Severity::warning, kUnknownCommand, true, false, 1},
        RoutingCase{"HostError", true, Severity::info, L"[Editor] ERROR: scene not saved \n", false, true, 1},
        RoutingCase{"HostWarning", true, Severity::info, kUnknownCommand, true, false, 1},
        RoutingCase{"HostInfo", true, Severity::info, L"[Editor] 50% done \n", true, false, 0}),
    [](const ::testing::TestParamInfo<RoutingCase>& p) { return std::string(p.param.name); });

TEST_F(DebugLogTest, ErrorRepeatedEveryFrameOpensOneBoxUntilItStops) {
    BoxRecorder boxes;
    LogTestGame::gameMode = true;
    int64_t now = 1000;
    platform::setClockForTesting([&] { return now; });
    auto frame = [&](bool withSecondError) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. sprite %s missing\n", L"a");
        if (withSecondError)
            NHelper::OutputDebugStringN(Severity::error, L"ERROR. sprite %s missing\n", L"b");
        now += 16;
    };
    for (int i = 0; i < 100; ++i)
        frame(true); // two errors alternating every frame: one box each
    EXPECT_EQ(boxes.texts.size(), 2u);
    now += 5000; // the errors stop for a while, then come back
    for (int i = 0; i < 10; ++i)
        frame(false);
    EXPECT_EQ(boxes.texts.size(), 3u);
    ++LogTestGame::line; // the same error from another line is another message
    frame(false);
    EXPECT_EQ(boxes.texts.size(), 4u);
    platform::setClockForTesting({});
    // The log collapses the loop: the pair is written twice, then counted.
    const std::string text = body();
    EXPECT_EQ(text.find("ERROR. sprite a missing\nERROR. sprite b missing\nERROR. sprite a missing\nERROR. "
                        "sprite b missing\n[log] the last 2 message(s) keep repeating (a loop)"),
              0u)
        << text;
    EXPECT_NE(text.find("[log] ... 197 message(s) of a loop of 2 not written\n"), std::string::npos) << text;
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 20) << text;
}

TEST_F(DebugLogTest, SfmlErrorTextFollowsTheNextMessage) {
    NHelper::OutputDebugStringN(Severity::info, L"first\n");
    DebugLog::flush();
    sf::Image image;
    EXPECT_FALSE(image.loadFromFile("Images/missing.png")); // SFML reports this on its error stream
    NHelper::OutputDebugStringN(Severity::info, L"second\n");
    NHelper::OutputDebugStringN(Severity::info, L"third\n");
    const std::string text = body();
    // SFML's line ("Failed to load image ... Reason: ...") sits between "\n<<SFML>>" and "\n", after
    // "second".
    const std::string head = "first\nsecond\n\n<<SFML>>Failed to load image \"Images/missing.png\"";
    const std::string tail = "\n\nthird\n";
    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - tail.size()).find('\n'), std::string::npos)
        << text;
}

// Without debug.txt the terminal is told once; the lines themselves go to the debugger output, which is
// standard error only when QUILLANE_LOG=stderr asks for it (a player's terminal once got the whole log).
TEST_F(DebugLogTest, UnwritableFileIsSaidOnceAndTheLogReachesTheDebuggerOutputOnly) {
    GamePath::prefix = L"no/such/folder/";
    setenv("QUILLANE_LOG", "stderr", 1);
    qltest::StderrCapture err;
    NHelper::OutputDebugStringN(Severity::info, L"still visible %i\n", 7);
    DebugLog::flush();
    unsetenv("QUILLANE_LOG");
    NHelper::OutputDebugStringN(Severity::info, L"not on the terminal\n");
    DebugLog::flush();
    const std::string text = err.text();
    EXPECT_NE(text.find("cannot be written"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot be written"), text.rfind("cannot be written")) << text;
    EXPECT_NE(text.find("still visible 7\n"), std::string::npos);
    EXPECT_NE(text.find("\nERROR. (NHelper::concurrentLogger) DEBUG FILE NOT OPEN \n"), std::string::npos);
    EXPECT_EQ(text.find("not on the terminal"), std::string::npos) << text;
}

// A forked child (a death test, a spawned helper) has the log's data but not its thread; it must still be
// able to log and to exit, and the parent's log must go on.
TEST_F(DebugLogTest, ForkedChildCanLogAndExit) {
    NHelper::OutputDebugStringN(Severity::info, L"parent before fork\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NHelper::OutputDebugStringN(Severity::info, L"child says hello\n");
        DebugLog::flush();
        std::exit(0); // runs the log's exit-time close
    }
    int status = -1;
    for (int waited = 0; waited < 10000 && waitpid(child, &status, WNOHANG) == 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child hung on exit";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    NHelper::OutputDebugStringN(Severity::info, L"parent after fork\n");
    EXPECT_EQ(body(), "parent before fork\nparent after fork\n");
}

// The terminal shows errors with their script and line; the full mirror of debug.txt is opt-in. A box
// written to standard error already says where, so its error is not printed twice.
TEST_F(DebugLogTest, TerminalShowsErrorsWithTheirPlaceAndMirrorsOnlyWhenAsked) {
    unsetenv("QUILLANE_LOG");
    setenv("QUILLANE_MSGBOX", "stderr", 1);
    {
        qltest::StderrCapture err;
        NHelper::OutputDebugStringN(Severity::info, L"an ordinary line %i\n", 1);
        NHelper::OutputDebugStringN(Severity::error, L"\nERROR: failed to load font:'%s' \n", L"f.ttf");
        LogTestGame::gameMode = true;
        NHelper::OutputDebugStringN(Severity::error, L"ERROR during play\n");
        DebugLog::flush();
        const std::string text = err.text();
        EXPECT_EQ(text.find("an ordinary line"), std::string::npos) << text;
        EXPECT_NE(
            text.find("quillane: ERROR: failed to load font:'f.ttf' (script Scripts/start.txt, line 12)\n"),
            std::string::npos)
            << text;
        EXPECT_EQ(text.find("quillane: ERROR during play"), std::string::npos) << text;
        EXPECT_NE(text.find("[MSGBOX] [Quillane] ERROR during play"), std::string::npos) << text;
    }
    EXPECT_NE(body().find("an ordinary line 1\n"), std::string::npos);
    setenv("QUILLANE_LOG", "stderr", 1);
    qltest::StderrCapture err;
    NHelper::OutputDebugStringN(Severity::info, L"an ordinary line %i\n", 2);
    DebugLog::flush();
    EXPECT_NE(err.text().find("an ordinary line 2\n"), std::string::npos);
}

// A loop of a few lines logged every pass filled the disk: the cycle is written twice, then counted, and
// the count is written when the loop ends.
TEST_F(DebugLogTest, ALoopOfAFewMessagesIsWrittenTwiceThenCounted) {
    for (int pass = 0; pass < 10000; ++pass) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[GotoBookmark] jumping from line:%i to found bookmark:%s \n", 3, L"b1");
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ExecuteJump] searched bookmark: '%s' found at line: %i \n", L"b1", 1);
        NHelper::OutputDebugStringN(Severity::info, L"COMMAND:'jump' curline:%i\n", 3);
    }
    NHelper::OutputDebugStringN(Severity::info, L"after the loop\n");
    const std::string text = body();
    const std::string cycle =
        "[GotoBookmark] jumping from line:3 to found bookmark:b1 \n[ExecuteJump] searched "
        "bookmark: 'b1' found at line: 1 \nCOMMAND:'jump' curline:3\n";
    EXPECT_EQ(
        text,
        cycle + cycle +
            "[log] the last 3 message(s) keep repeating (a loop): further repeats are counted, not written, "
            "until something else is logged\n[log] ... 29994 message(s) of a loop of 3 not "
            "written\nafter the loop\n");
}

// debug.txt has a size limit: beyond it the file becomes debug.old.txt and a new one starts with the first
// ERROR of the run, so the newest lines and the first ERROR are always on disk, in two files at most.
TEST_F(DebugLogTest, AFullLogMovesToTheOldFileKeepingTheFirstError) {
    DebugLog::setMaxFileBytesForTesting(64 * 1024);
    NHelper::OutputDebugStringN(Severity::info, L"[Parser] line 3 says 'ERROR 404'\n"); // an error it is not
    NHelper::OutputDebugStringN(Severity::error, L"ERROR. the first one %i\n", 1);
    for (int i = 0; i < 10000; ++i)
        NHelper::OutputDebugStringN(Severity::info, L"line %i of a long play\n", i);
    DebugLog::flush();
    const std::string text = qltest::readFile(m_dir / "debug.txt");
    const std::string old = qltest::readFile(m_dir / "debug.old.txt");
    // A file passes its limit by one write at most (an eighth of it).
    EXPECT_LE(text.size(), 72u * 1024);
    EXPECT_LE(old.size(), 72u * 1024);
    EXPECT_GT(old.size(), 32u * 1024);
    EXPECT_EQ(text.find("debug.txt reached its limit (64 KB): the lines before these are in debug.old.txt\n"
                        "LOG START TIME"),
              0u)
        << text.substr(0, 300);
    EXPECT_NE(text.find("The first ERROR of this run:\nERROR. the first one 1\n"), std::string::npos);
    EXPECT_NE(text.find("line 9999 of a long play\n"), std::string::npos);
    // The lines run on from one file into the next.
    const size_t last = old.rfind("line ");
    ASSERT_NE(last, std::string::npos);
    const int n = std::atoi(old.c_str() + last + 5);
    EXPECT_NE(text.find("\nline " + std::to_string(n + 1) + " of a long play\n"), std::string::npos);
}
