// Cost of logging on the calling thread: formatting one message with two arguments and handing it to the
// log worker. Writing the file happens on the worker thread and is not part of the figure.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/Game.h"
#include "support/GamePath.h"
#include "support/DebugLog.h"
#include "support/LogContext.h"
#include "support/NHelper.h"

namespace {
bool yes() {
    return true;
}
bool no() {
    return false;
}

// Logs into a scratch folder with a playing game's settings; the worker's debugger output (standard
// error) goes to /dev/null so the terminal does not slow it down.
class LogSetup {
public:
    LogSetup() {
        m_dir = std::filesystem::temp_directory_path() / ("quillane-bench-log-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        qle::GamePath::prefix = m_dir.wstring() + L"/";
        qle::LogContext ctx;
        ctx.hasNovelState = yes;
        ctx.loggingEnabled = yes;
        ctx.gameMode = no;
        qle::setLogContext(ctx);
        m_savedStderr = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        close(devNull);
    }
    ~LogSetup() {
        qle::DebugLog::close();
        dup2(m_savedStderr, 2);
        close(m_savedStderr);
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
    int m_savedStderr = -1;
};
LogSetup& setup() {
    static LogSetup instance;
    return instance;
}
} // namespace

static void BM_LogCall(benchmark::State& state) {
    setup();
    const std::wstring file = L"Images/bg_school_evening.png";
    int64_t n = 0;
    for (auto _ : state) {
        qle::NHelper::OutputDebugStringN(qle::Severity::info, L"[ResourcePool] loaded texture %s (%i KB)\n",
                                         file.c_str(), static_cast<int>(n));
        // Let the worker catch up now and then, outside the measured time, so the queue stays short as it
        // does in a real frame loop.
        if (++n % 2048 == 0) {
            state.PauseTiming();
            qle::DebugLog::flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LogCall);

static void BM_LogCallFromTwoThreads(benchmark::State& state) {
    setup();
    int n = 0;
    for (auto _ : state) {
        qle::NHelper::OutputDebugStringN(qle::Severity::info, L"[Timer] thread %i tick %i\n",
                                         state.thread_index(), n);
        if (++n % 2048 == 0) {
            state.PauseTiming();
            qle::DebugLog::flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LogCallFromTwoThreads)->Threads(2);

static void BM_Tokenize(benchmark::State& state) {
    const std::wstring line = L"image bg1.png 0 layer 5 \"hello world\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(qle::NHelper::tokenize(line));
}
BENCHMARK(BM_Tokenize);

BENCHMARK_MAIN();
