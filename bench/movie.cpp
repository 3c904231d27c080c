// The movie player on a 1280x720, 30 fps H.264 clip with sound (10 s, made with ffmpeg on first run):
// (1) decoding every picture and uploading it to the texture, per frame, next to `ffmpeg -i clip -f null -`
//     decoding the same clip in the same run (wall time of the process, per frame);
// (2) the CPU the player costs while the clip plays in real time (update and draw at about 60 frames a
//     second into an off-screen texture), as a share of one core.
// Needs a display for the OpenGL texture: run under xvfb-run. The machine is shared: compare within a run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <SFML/Graphics/RenderTexture.hpp>

#include "quillane/Movie.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSeconds = 10;
constexpr int kFrames = kSeconds * 30;

const std::string& clip() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / "quillane-bench-720p.mp4";
        if (!fs::exists(file)) {
            const std::string cmd =
                "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=" + std::to_string(kSeconds) +
                " -f lavfi -i sine=frequency=440:duration=" + std::to_string(kSeconds) +
                " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac " + file.string();
            if (std::system(cmd.c_str()) != 0) return std::string();
        }
        return file.string();
    }();
    return path;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_PlayerDecodeAndUpload(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    sf::RenderTexture context; // the texture upload needs a GL context
    context.create(16, 16);
    int frames = 0;
    for (auto _ : state) {
        qle::Movie movie;
        if (!movie.openFromFile(clip())) return state.SkipWithError("the clip does not open");
        while (movie.advanceOneFrame())
            ++frames;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["ms_per_frame"] =
        benchmark::Counter(frames / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegDecodeToNull(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const std::string cmd = "ffmpeg -v error -i " + clip() + " -f null -";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    state.counters["ms_per_frame"] = benchmark::Counter(
        state.iterations() * kFrames / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FfmpegDecodeToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PlayerRealTimeCpu(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    sf::RenderTexture target;
    target.create(1280, 720);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        qle::Movie movie;
        if (!movie.openFromFile(clip())) return state.SkipWithError("the clip does not open");
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        movie.play();
        while (movie.getStatus() == qle::Movie::Playing) {
            movie.update();
            target.clear();
            target.draw(movie);
            target.display();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        cpu += cpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_PlayerRealTimeCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
