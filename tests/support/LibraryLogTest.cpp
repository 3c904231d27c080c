// What libraries print reaches debug.txt on a bounded path. The graphics library's error stream was once
// gathered in a string emptied only when an engine message was logged: with no sound device and nothing
// else logged, it held 711 MB after 2.5 s.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <SFML/System/Err.hpp>

#include "LogTestGame.h"
#include "TestSupport.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/DebugLog.h"
#include "support/LibraryLog.h"
#include "support/LibraryText.h"
#include "support/NHelper.h"

using namespace qle;

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

class LibraryLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePath::prefix = L"";
        qltest::LogTestGame::novelState = true;
        qltest::LogTestGame::install();
        NHelper::OutputDebugStringN(Severity::info,
                                    L"start\n"); // the log and its capture of the error stream exist
        DebugLog::flush();
    }
    std::string file() { return qltest::readFile(m_dir / "debug.txt"); }

    // Waits (without logging anything) until debug.txt holds what, at most five seconds.
    bool appears(const std::string& what) {
        for (int i = 0; i < 500; ++i) {
            if (file().find(what) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd{m_dir.path()};
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Two messages in turn without end from another thread (the audio library with no device cycles through
// a few), and no engine message: the text reaches debug.txt on the worker's own schedule, each message once,
// then counted, and neither memory nor the file grows with it.
TEST_F(LibraryLogTest, AFloodOfRepeatedMessagesIsWrittenOnceAndCounted) {
    const long before = residentKb();
    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::thread flood([&] {
        while (!stop) {
            sf::err() << "An internal OpenAL call failed in SoundSource.cpp(196)." << std::endl;
            sf::err() << "An internal OpenAL call failed in SoundStream.cpp(317)." << std::endl;
            ++written;
        }
    });
    EXPECT_TRUE(appears("\n<<SFML>>An internal OpenAL call failed in SoundStream.cpp(317).\n\n"))
        << "written without an engine message";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    flood.join();
    const long grown = residentKb() - before;
    sf::err() << "another message" << std::endl;
    DebugLog::close(); // counts still open are written at close
    const std::string text = file();
    ASSERT_GT(written.load(), 5000);
    const std::string repeats = librarytext::groupDigits(written.load() - 1);
    for (const char* source : {"SoundSource.cpp(196).", "SoundStream.cpp(317)."}) {
        const std::string message = std::string("An internal OpenAL call failed in ") + source;
        EXPECT_EQ(count(text, message), 2u) << text.substr(0, 2000);
        EXPECT_NE(text.find("<<SFML>>... repeated " + repeats + " times: " + message + "\n"),
                  std::string::npos)
            << text.substr(0, 2000);
    }
    EXPECT_NE(text.find("\n<<SFML>>another message\n\n"), std::string::npos);
    EXPECT_LT(text.size(), 4096u);
    EXPECT_LT(grown, 20 * 1024) << "kB of memory taken by the flood";
}

// Different messages without end (FFmpeg from its decoder threads, the error stream from another): what a
// minute may add to debug.txt is capped, said once, and the rest is counted at the minute's end.
TEST_F(LibraryLogTest, DifferentMessagesAreCappedPerMinute) {
    std::atomic<int64_t> now{1000};
    static std::atomic<int64_t>* clock = &now;
    librarylog::resetForTesting([] { return clock->load(); });
    // In steps the log worker keeps up with (a flood faster than that is dropped and counted instead).
    auto burst = [](const char* library, int from, int n) {
        for (int i = from; i < from + n; ++i) {
            logLibraryText(library,
                           "[h264 @ 0x55] frame " + std::to_string(i) + " damaged, concealing errors\n");
            if (i % 250 != 0) continue;
            while (librarylog::pending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread a(burst, "FFmpeg", 0, 10000);
    std::thread b(burst, "FFmpeg", 10000, 10000);
    a.join();
    b.join();
    DebugLog::flush();
    const size_t afterMinute = file().size();
    EXPECT_LT(afterMinute, librarylog::kBytesPerMinute + 8 * 1024);
    EXPECT_GT(afterMinute, librarylog::kBytesPerMinute / 2);
    now += 61000; // the next minute
    burst("FFmpeg", 20000, 10);
    DebugLog::flush();
    const std::string text = file();
    EXPECT_EQ(count(text, "library messages reached 256 KB in a minute"), 1u);
    EXPECT_NE(text.find(" library message(s) over the limit were not written in the last minute\n"),
              std::string::npos);
    EXPECT_NE(text.find("<<FFmpeg>>[h264 @ 0x55] frame 20009 damaged"), std::string::npos);
    EXPECT_LT(text.size(), afterMinute + 2048);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    librarylog::resetForTesting(); // the steady clock again before the test's clock is gone
}

// Library text is bytes in no promised encoding: it reaches the file as valid UTF-8, each bad byte as
// U+FFFD, and one message longer than the limit is cut.
TEST(LibraryText, InvalidBytesBecomeReplacementCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xFF"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"\xC3", "\xEF\xBF\xBD"},                                                 // truncated
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // beyond U+10FFFF
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
    };
    for (const auto& c : cases) {
        const std::string& expected = c.out;
        std::string out = "x";
        librarytext::appendValidUtf8(out, c.in);
        EXPECT_EQ(out, "x" + expected) << c.in;
        EXPECT_EQ(NHelper::ws2s(NHelper::s2ws(c.in)), expected) << "as the whole-text conversion does";
    }
    EXPECT_EQ(librarytext::groupDigits(0), "0");
    EXPECT_EQ(librarytext::groupDigits(1234), "1,234");
    EXPECT_EQ(librarytext::groupDigits(1234567), "1,234,567");
}
