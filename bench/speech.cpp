// Self-voicing: how soon speaking starts after a line appears. Each iteration hands the speech a new line
// (which cuts off the one before, as reading does) and waits until the audio library takes the line's first
// samples (the moment they are queued for the device; the output's own buffer, about 20 ms with OpenAL Soft's
// defaults, comes on top). Reported: the time to that moment (manual time, its mean over the run; max_ms the
// worst), and what the call costs the frame (call_us). first_use_ms: loading the plug-in and the voice data,
// paid by the first line only, on the frame. Runs on OpenAL Soft's null output unless ALSOFT_DRIVERS says
// otherwise. The machine is shared: compare within a run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "speech/SelfVoicing.h"

namespace {

using Clock = std::chrono::steady_clock;

const wchar_t* const kLines[] = {
    L"Good morning! You are awake at last.",
    L"The sun was already high above the shrine when we reached the top of the hill road.",
    L"おはようございます。きょうはいいてんきですね。",
    L"Only just.",
};

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double g_firstUseMs = -1;

void firstUse() {
    if (g_firstUseMs >= 0) return;
    qle::speech::setSelfVoicing(true);
    const auto at = Clock::now();
    qle::speech::speakLine(L"", L"Ready.");
    g_firstUseMs = msSince(at, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

void BM_SpeakingStarts(benchmark::State& state) {
    firstUse();
    double worst = 0, callUs = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto at = Clock::now();
        qle::speech::speakLine(L"Mina", kLines[i++ % std::size(kLines)]);
        callUs += msSince(at, Clock::now()) * 1000;
        Clock::time_point started;
        while ((started = qle::speech::speakingStartedAt()) < at && msSince(at, Clock::now()) < 2000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (started < at) return state.SkipWithError("speaking did not start within 2 s");
        const double ms = msSince(at, started);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // heard a while, then cut off
    }
    state.counters["max_ms"] = worst;
    state.counters["call_us"] = callUs / static_cast<double>(state.iterations());
    state.counters["first_use_ms"] = g_firstUseMs;
}
BENCHMARK(BM_SpeakingStarts)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qle::speech::stopSpeaking();
    return 0;
}
