// The sound decoding hot path of the decoder plug-ins, on 60 s of stereo music (44.1 kHz, Opus 48 kHz) (made
// with ffmpeg on first run) in MP3, Opus and AAC/M4A: (1) a sound effect or voice: the whole file decoded
// into a sound buffer, as seconds of sound per second; (2) music: the streaming thread's chunks pulled from
// the decoder, the same measure; (3) MP3 and Opus side by side through the sound decoder (libmpg123,
// libopusfile) and through FFmpeg, on the same files, with the heap a decoder holds while it streams
// (heap_KB: allocated bytes after open and a first chunk, less those before); and, for scale, the audio
// library reading the same music as Ogg Vorbis into a buffer. No display or sound device needed. The machine
// is shared: compare within a run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/FileInputStream.hpp>

#include "movie/DecodedSound.h"
#include "movie/MovieDecoder.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSeconds = 60;

// The music in one format, made once; empty when ffmpeg cannot make it. Opus takes 48 kHz only.
std::string music(const std::string& extension, const std::string& codec) {
    const fs::path file = fs::temp_directory_path() / ("quillane-bench-music." + extension);
    if (!fs::exists(file)) {
        const std::string rate = codec == "libopus" ? "48000" : "44100";
        const std::string cmd =
            "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=" + std::to_string(kSeconds) +
            " -f lavfi -i sine=frequency=660:duration=" + std::to_string(kSeconds) +
            " -filter_complex amerge=inputs=2 -ar " + rate + " -c:a " + codec + " " + file.string();
        if (std::system(cmd.c_str()) != 0) {
            fs::remove(file);
            return {};
        }
    }
    return file.string();
}

// Pulls what the music's stream asks for: exposes the protected chunk call.
class Puller : public qle::movie::DecodedMusic {
public:
    size_t pullAll() {
        size_t samples = 0;
        Chunk chunk;
        while (onGetData(chunk))
            samples += chunk.sampleCount;
        return samples;
    }
};

void reportSpeed(benchmark::State& state) {
    // Seconds of sound decoded per second of processor time.
    state.counters["sound_s_per_s"] = benchmark::Counter(
        static_cast<double>(kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeToBuffer(benchmark::State& state, const std::string& extension, const std::string& codec) {
    const std::string file = music(extension, codec);
    if (file.empty()) return state.SkipWithError("ffmpeg could not make the music");
    for (auto _ : state) {
        sf::FileInputStream in;
        sf::SoundBuffer buffer;
        std::string error;
        if (!in.open(file) || !qle::movie::decodeToBuffer(in, buffer, error))
            return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(buffer.getSampleCount());
    }
    reportSpeed(state);
}

void BM_StreamMusic(benchmark::State& state, const std::string& extension, const std::string& codec) {
    const std::string file = music(extension, codec);
    if (file.empty()) return state.SkipWithError("ffmpeg could not make the music");
    for (auto _ : state) {
        auto in = std::make_shared<sf::FileInputStream>();
        Puller player;
        std::string error;
        if (!in->open(file) || !player.open(in, error)) return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(player.pullAll());
    }
    reportSpeed(state);
}

class FileSource final : public qle::movie::ByteSource {
public:
    explicit FileSource(const std::string& file) { m_in.open(file); }
    int64_t read(void* data, int64_t size) override { return m_in.read(data, size); }
    int64_t seek(int64_t position) override { return m_in.seek(position); }
    int64_t size() override { return m_in.getSize(); }

private:
    sf::FileInputStream m_in;
};

size_t heapBytes() {
    return mallinfo2().uordblks;
}

// One decoder (the sound decoder's for codec, or FFmpeg's for SoundCodec::other) through the whole file in
// the chunks music streams in.
void BM_Decoder(benchmark::State& state, const std::string& extension, const std::string& codec,
                qle::movie::SoundCodec decoderCodec) {
    const std::string file = music(extension, codec);
    if (file.empty()) return state.SkipWithError("ffmpeg could not make the music");
    double heap = 0;
    for (auto _ : state) {
        FileSource source(file);
        std::string error;
        const size_t before = heapBytes();
        std::unique_ptr<qle::movie::AudioDecoder> decoder =
            qle::movie::AudioDecoder::create(decoderCodec, error);
        if (!decoder || !decoder->open(source, error)) return state.SkipWithError(error.c_str());
        std::vector<int16_t> chunk(4096 * decoder->channels());
        size_t samples = decoder->read(chunk.data(), chunk.size());
        heap = static_cast<double>(heapBytes() - before) / 1024.0;
        while (const size_t got = decoder->read(chunk.data(), chunk.size()))
            samples += got;
        benchmark::DoNotOptimize(samples);
    }
    reportSpeed(state);
    state.counters["heap_KB"] = heap;
}

void BM_AudioLibraryVorbisToBuffer(benchmark::State& state) {
    const std::string file = music("ogg", "libvorbis");
    if (file.empty()) return state.SkipWithError("ffmpeg could not make the music");
    for (auto _ : state) {
        sf::SoundBuffer buffer;
        if (!buffer.loadFromFile(file)) return state.SkipWithError("the audio library cannot read it");
        benchmark::DoNotOptimize(buffer.getSampleCount());
    }
    reportSpeed(state);
}

BENCHMARK_CAPTURE(BM_DecodeToBuffer, mp3, std::string("mp3"), std::string("libmp3lame"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeToBuffer, opus, std::string("opus"), std::string("libopus"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeToBuffer, m4a, std::string("m4a"), std::string("aac"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamMusic, mp3, std::string("mp3"), std::string("libmp3lame"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamMusic, opus, std::string("opus"), std::string("libopus"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamMusic, m4a, std::string("m4a"), std::string("aac"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decoder, mp3_libmpg123, std::string("mp3"), std::string("libmp3lame"),
                  qle::movie::SoundCodec::mp3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decoder, mp3_ffmpeg, std::string("mp3"), std::string("libmp3lame"),
                  qle::movie::SoundCodec::other)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decoder, opus_libopusfile, std::string("opus"), std::string("libopus"),
                  qle::movie::SoundCodec::opus)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decoder, opus_ffmpeg, std::string("opus"), std::string("libopus"),
                  qle::movie::SoundCodec::other)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioLibraryVorbisToBuffer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
