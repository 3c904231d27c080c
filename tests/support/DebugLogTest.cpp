#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>

#include <SFML/Graphics/Image.hpp>

#include "LogTestGame.h"
#include "StderrCapture.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "quillane/Engine.h"
#include "services/Services.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

using namespace qle;
using qltest::LogTestGame;

namespace {
// Every test runs in its own process, so each one starts a fresh log in its own folder.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::pathPrefix = L"";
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
    Services::pathPrefix = L"../";
    qltest::writeFile(m_dir / "debug.txt", "old contents of an earlier run\n");
    NHelper::OutputDebugStringN(L"[Init] hello\n");
    const std::string text = log();
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(LOG START TIME \(d-m-y\): \d\d-\d\d-\d{4} \d\d:\d\d:\d\d\n\n)"
                                          R"(\[Init\] hello\n)")))
        << text;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Dlls" / "debug.txt"));
}

TEST_F(DebugLogTest, MessagesFromSeveralThreadsKeepTheirOrder) {
    constexpr int kThreads = 4, kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                NHelper::OutputDebugStringN(L"thread %i message %i\n", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    const std::string text = body();
    std::vector<int> next(kThreads, 0);
    std::regex line(R"(thread (\d) message (\d+)\n)");
    int total = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it, ++total) {
        const int t = std::stoi((*it)[1]);
        ASSERT_EQ(std::stoi((*it)[2]), next[t]) << "thread " << t << " out of order";
        ++next[t];
    }
    EXPECT_EQ(total, kThreads * kPerThread);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), total) << "lines torn apart or mixed";
}

TEST_F(DebugLogTest, FormatsWideArgumentsWithFlagsAndWidths) {
    NHelper::OutputDebugStringN(L"[%s] [%-6s] [%5s] [%.2s] [%c] %i %d %.2f 100%%\n", L"Bild grün", L"ab",
                                L"xy", L"東京都", L'é', -5, 42, 1.5);
    EXPECT_EQ(body(), "[Bild grün] [ab    ] [   xy] [東京] [é] -5 42 1.50 100%\n");
}

TEST_F(DebugLogTest, BeforeTheNovelStateFormatsAreWrittenUnexpanded) {
    LogTestGame::novelState = false;
    NHelper::OutputDebugStringN(L"[Init] %i textures from %s\n", 3, L"Images/");
    LogTestGame::novelState = true;
    NHelper::OutputDebugStringN(L"[Init] %i textures from %s\n", 3, L"Images/");
    EXPECT_EQ(body(), "[Init] %i textures from %s\n[Init] 3 textures from Images/\n");
}

TEST_F(DebugLogTest, DisabledLoggingDropsMessages) {
    NHelper::OutputDebugStringN(L"kept 1\n");
    LogTestGame::loggingEnabled = false;
    NHelper::OutputDebugStringN(L"dropped\n");
    LogTestGame::loggingEnabled = true;
    NHelper::OutputDebugStringN(L"kept 2\n");
    EXPECT_EQ(body(), "kept 1\nkept 2\n");
}

TEST_F(DebugLogTest, TooLongMessageBecomesEmptyAndIsReported) {
    qltest::StderrCapture err;
    const std::wstring big(2000, L'x');
    NHelper::OutputDebugStringN(L"before\n");
    NHelper::OutputDebugStringN(L"%s\n", big.c_str());
    NHelper::OutputDebugStringN(L"%s\n", std::wstring(1022, L'y').c_str()); // 1023 characters: just fits
    NHelper::OutputDebugStringN(L"after\n");
    EXPECT_EQ(body(), "before\n" + std::string(1022, 'y') + "\nafter\n");
    EXPECT_NE(err.text().find("[OutputDebugStringN] vsprintf_s error(possibly insufficient buffer size)"),
              std::string::npos);
}

TEST_F(DebugLogTest, CloseMarkerWritesQueuedMessagesThenStops) {
    for (int i = 0; i < 50; ++i)
        NHelper::OutputDebugStringN(L"line %i\n", i);
    NHelper::OutputDebugStringN(L"__CLOSE_DEBUG_LOG__");
    NHelper::OutputDebugStringN(L"after close\n");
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
    NHelper::OutputDebugStringN(L"ERROR. texture does not exist:%s \n", L"bg9.png");
    NHelper::OutputDebugStringN(L"WARNING. only a warning\n");
    LogTestGame::hasParser = false;
    NHelper::OutputDebugStringN(L"(Init) ERROR. no parser\n");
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
    NHelper::OutputDebugStringN(L"ERROR. texture does not exist:%s \n", L"bg9.png");
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(body(), "ERROR. texture does not exist:bg9.png \n");
}

TEST_F(DebugLogTest, ErrorRepeatedEveryFrameOpensOneBoxUntilItStops) {
    BoxRecorder boxes;
    LogTestGame::gameMode = true;
    int64_t now = 1000;
    platform::setClockForTesting([&] { return now; });
    auto frame = [&](bool withSecondError) {
        NHelper::OutputDebugStringN(L"ERROR. sprite %s missing\n", L"a");
        if (withSecondError) NHelper::OutputDebugStringN(L"ERROR. sprite %s missing\n", L"b");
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
    const std::string text = body();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100 * 2 + 11) << "every repeat is still logged";
}

TEST_F(DebugLogTest, SfmlErrorTextFollowsTheNextMessage) {
    NHelper::OutputDebugStringN(L"first\n");
    DebugLog::flush();
    sf::Image image;
    EXPECT_FALSE(image.loadFromFile("Images/missing.png")); // SFML reports this on its error stream
    NHelper::OutputDebugStringN(L"second\n");
    NHelper::OutputDebugStringN(L"third\n");
    const std::string text = body();
    const std::regex expected(
        R"(first\nsecond\n\n<<SFML>>Failed to load image "Images/missing\.png"[^\n]*\n\nthird\n)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(DebugLogTest, UnwritableFileStillReachesDebuggerOutput) {
    Services::pathPrefix = L"no/such/folder/";
    qltest::StderrCapture err;
    NHelper::OutputDebugStringN(L"still visible %i\n", 7);
    DebugLog::flush();
    const std::string text = err.text();
    EXPECT_NE(text.find("still visible 7\n"), std::string::npos);
    EXPECT_NE(text.find("\nERROR. (NHelper::concurrentLogger) DEBUG FILE NOT OPEN \n"), std::string::npos);
}
