#include <benchmark/benchmark.h>

#include "support/NHelper.h"

static void BM_Tokenize(benchmark::State& state) {
    const std::wstring line = L"image bg1.png 0 layer 5 \"hello world\"";
    for (auto _ : state) benchmark::DoNotOptimize(qle::NHelper::tokenize(line));
}
BENCHMARK(BM_Tokenize);
BENCHMARK_MAIN();
