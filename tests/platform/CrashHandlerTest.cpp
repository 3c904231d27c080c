/*
 * Checks the crash handler for several fatal signals. Each case runs inside EXPECT_EXIT, so the
 * handler is installed and the crash happens in a child process. The parent then reads crash.txt,
 * which sits beside the debug log, and checks the signal line, the debug log path and a non-empty
 * backtrace. Because the children never install in the parent, InstallsOnce still sees no handler
 * at first.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/CrashHandler.h"

using namespace qle;

namespace {
// The recursion stores into this volatile on every level, so those stores cannot be removed.
volatile int g_depth = 0;

// Deep enough recursion to run off the end of the stack; the handler must still run (alternate stack).
int overflowStack(int n) {
    if (n < 0) return 0; // never true; keeps the compiler from calling the recursion pointless
    volatile char frame[4096];
    frame[0] = static_cast<char>(n);
    g_depth = n;
    // Adding frame[0] after the call means the call is not the last step, so each level keeps its
    // own 4 KB frame until the stack runs out.
    return overflowStack(n + 1) + frame[0];
}

// An abort arrives as SIGABRT, and a stack overflow arrives as SIGSEGV, which is what the cases
// table expects.
void crash(const std::string& how) {
    if (how == "segv") raise(SIGSEGV);
    if (how == "abort") std::abort();
    if (how == "fpe") raise(SIGFPE);
    if (how == "bus") raise(SIGBUS);
    if (how == "ill") raise(SIGILL);
    if (how == "overflow") overflowStack(0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
} // namespace

TEST(CrashHandler, WritesReportThenDiesOfTheSameSignal) {
    const struct {
        const char* how;
        int signal;
        const char* name;
    } cases[] = {
        {"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"},
        {"bus", SIGBUS, "SIGBUS"},    {"ill", SIGILL, "SIGILL"},     {"overflow", SIGSEGV, "SIGSEGV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The sanitizer runtime handles stack overflows itself.
        if (kSanitized && std::string(c.how) == "overflow") continue;
        qltest::TempDir dir;
        const std::string logPath = (dir / "debug.txt").string();
        EXPECT_EXIT(
            {
                platform::installCrashHandler(logPath);
                crash(c.how);
            },
            ::testing::KilledBySignal(c.signal), "the engine crashed; report written to");
        // The report goes into the debug log's directory under the name crash.txt, not into the
        // log itself.
        const std::string report = qltest::readFile(dir / "crash.txt");
        EXPECT_NE(report.find(std::string("signal: ") + std::to_string(c.signal) + " " + c.name),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("debug log: " + logPath + "\n"), std::string::npos) << report;
        const size_t trace = report.find("backtrace:\n");
        ASSERT_NE(trace, std::string::npos);
        // Requires more than 20 characters after the header, so at least some frame text was
        // written.
        EXPECT_GT(report.size(), trace + 20) << "backtrace is empty";
    }
}

TEST(CrashHandler, InstallsOnce) {
    qltest::TempDir dir;
    // Empty here because the earlier test installed its handlers only in child processes. A second
    // install returns false and keeps the first path.
    EXPECT_EQ(platform::crashReportPath(), "");
    EXPECT_TRUE(platform::installCrashHandler((dir / "debug.txt").string()));
    EXPECT_FALSE(platform::installCrashHandler("/elsewhere/debug.txt"));
    EXPECT_EQ(platform::crashReportPath(), (dir / "crash.txt").string());
}
