// Opening game files (and loading fonts, see BM_FontLoad): 1,000 entries of a package that holds 5,000 small
// files (2-4 KB), against the same 1,000 files read from the folder. Packages are built as qlpak does
// (deflate, encrypted) and, for comparison, with stored entries. The package stays open between reads; what
// remains per entry is decryption (traditional PKWARE encryption is byte-serial) and decompression.
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Font.hpp>

#include "resources/FontCheck.h"
#include "resources/NStream.h"
#include "resources/PackagePassword.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/LogContext.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;
constexpr int kOpened = 1000;

// Folder 0 is packed with deflate (Images.qlpak), folder 1 with stored entries (Sprites.qlpak).
const char* const kFolders[] = {"Images", "Sprites"};

std::string fileName(int i, int folder = 0) {
    return std::string(kFolders[folder]) + "/set" + std::to_string(i % 50) + "/file" + std::to_string(i) +
           ".png";
}

std::string fileContent(int i) {
    std::string content(2048 + (i % 7) * 300, '\0');
    unsigned state = static_cast<unsigned>(i) * 2654435761u + 7;
    for (size_t k = 0; k < content.size(); ++k) {
        state = state * 1103515245u + 12345u;
        content[k] = (k % 5 == 0) ? static_cast<char>(state >> 24) : static_cast<char>('a' + k % 17);
    }
    return content;
}

// A game folder with 5,000 loose files per folder and a package of each folder holding the same files.
class Fixture {
public:
    Fixture() {
        m_dir = fs::temp_directory_path() / ("quillane-bench-resources-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        for (int i = 0; i < kFiles; ++i)
            m_contents.push_back(fileContent(i));
        for (int folder = 0; folder < 2; ++folder)
            build(folder);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        qle::GamePath::prefix.clear();
        // Log as a running game does (formatted, to debug.txt), since every open writes a log line.
        qle::LogContext context;
        context.hasNovelState = [] { return true; };
        context.loggingEnabled = [] { return true; };
        context.gameMode = [] { return false; };
        qle::setLogContext(context);
    }
    ~Fixture() {
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Every fifth file: spread over the whole package and all sub-folders.
    static std::string opened(int k, int folder) { return fileName(k * (kFiles / kOpened), folder); }

private:
    void build(int folder) {
        int error = 0;
        const fs::path package = m_dir / (std::string(kFolders[folder]) + ".qlpak");
        zip_t* archive = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        const std::string password = qle::packagePassword();
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = fileName(i, folder);
            const std::string& content = m_contents[static_cast<size_t>(i)];
            fs::create_directories((m_dir / name).parent_path());
            std::ofstream(m_dir / name, std::ios::binary) << content;
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            const auto index = static_cast<zip_uint64_t>(zip_file_add(archive, name.c_str(), source, 0));
            zip_set_file_compression(archive, index, folder == 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
            zip_file_set_encryption(archive, index, ZIP_EM_TRAD_PKWARE, password.c_str());
        }
        zip_close(archive);
    }

    fs::path m_dir;
    fs::path m_oldCwd;
    std::vector<std::string> m_contents;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::vector<std::wstring> widePaths(int folder) {
    std::vector<std::wstring> paths;
    for (int k = 0; k < kOpened; ++k) {
        const std::string p = Fixture::opened(k, folder);
        paths.emplace_back(p.begin(), p.end());
    }
    return paths;
}

std::vector<std::string> narrowPaths(int folder) {
    std::vector<std::string> paths;
    for (int k = 0; k < kOpened; ++k)
        paths.push_back(Fixture::opened(k, folder));
    return paths;
}

// What loading a loose file costs before decoding: opening it and reading it whole into memory.
int64_t readLoose(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return static_cast<int64_t>(ss.str().size());
}

int64_t openEntry(const std::wstring& path) {
    qle::NStream stream;
    return stream.open(path) ? stream.getSize() : -1;
}

void BM_PackageEntries(benchmark::State& state) {
    fixture();
    const auto paths = widePaths(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const auto& p : paths)
            benchmark::DoNotOptimize(openEntry(p));
    state.SetItemsProcessed(state.iterations() * kOpened);
}
BENCHMARK(BM_PackageEntries)->ArgName("stored")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LooseFiles(benchmark::State& state) {
    fixture();
    const auto paths = narrowPaths(0);
    for (auto _ : state)
        for (const auto& p : paths)
            benchmark::DoNotOptimize(readLoose(p));
    state.SetItemsProcessed(state.iterations() * kOpened);
}
BENCHMARK(BM_LooseFiles)->Unit(benchmark::kMillisecond);

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Both, interleaved in one run, with the ratios as counters (goal: ratio <= 2). Wall-clock figures include
// waiting for the CPU on a busy machine; the thread's CPU time does not.
void BM_PackageToLooseRatio(benchmark::State& state) {
    fixture();
    const auto wide = widePaths(static_cast<int>(state.range(0)));
    const auto narrow = narrowPaths(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration packageTime{}, looseTime{};
    double packageCpu = 0, looseCpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = threadCpuUs();
        for (const auto& p : wide)
            benchmark::DoNotOptimize(openEntry(p));
        const auto t1 = Clock::now();
        const double c1 = threadCpuUs();
        for (const auto& p : narrow)
            benchmark::DoNotOptimize(readLoose(p));
        const auto t2 = Clock::now();
        const double c2 = threadCpuUs();
        packageTime += t1 - t0;
        looseTime += t2 - t1;
        packageCpu += c1 - c0;
        looseCpu += c2 - c1;
    }
    const double n = static_cast<double>(state.iterations()) * kOpened;
    const double packageUs = std::chrono::duration<double, std::micro>(packageTime).count() / n;
    const double looseUs = std::chrono::duration<double, std::micro>(looseTime).count() / n;
    state.counters["package_us"] = packageUs;
    state.counters["loose_us"] = looseUs;
    state.counters["ratio"] = packageUs / looseUs;
    state.counters["package_cpu_us"] = packageCpu / n;
    state.counters["loose_cpu_us"] = looseCpu / n;
    state.counters["cpu_ratio"] = packageCpu / looseCpu;
}
BENCHMARK(BM_PackageToLooseRatio)->ArgName("stored")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading a font as the pool does: the graphics library opens it, then the glyph check opens it too and
// measures the space and the missing-letter glyph. Arg 0 is DejaVu Sans (6,253 glyphs), arg 1 VL Gothic
// (16,717 glyphs, a Japanese font); check_ms is the glyph check alone. Then a line of dialogue checked
// against the font, once every letter is known (what each pushed text costs).
const char* const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"};

void BM_FontLoad(benchmark::State& state) {
    const std::string path = kFonts[state.range(0)];
    double checkSeconds = 0;
    for (auto _ : state) {
        sf::Font font;
        if (!font.loadFromFile(path)) {
            state.SkipWithError("font missing");
            return;
        }
        const auto begin = std::chrono::steady_clock::now();
        const auto check = qle::GlyphCheck::open(path, L"font");
        const bool fits = check && check->fontProblem().empty();
        checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!fits) state.SkipWithError("an ordinary font was refused");
    }
    state.counters["check_ms"] = checkSeconds * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FontLoad)->ArgName("japanese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckedLine(benchmark::State& state) {
    const auto check = qle::GlyphCheck::open(kFonts[0], L"font");
    const std::wstring line = L"Line 42: the reader goes on through a long, quiet evening.";
    if (!check || !check->allDrawable(line)) {
        state.SkipWithError("font missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(check->allDrawable(line));
}
BENCHMARK(BM_CheckedLine);

} // namespace

BENCHMARK_MAIN();
