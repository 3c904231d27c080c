// The editor's cursor moves in edit mode (run under xvfb-run when there is no display): a 10,000-line
// script of images, text and variables, read to a line in the middle; then the cursor moves back 100 lines
// (the scene is rewound: entities of the later lines go, histories are trimmed) and forward 1 line.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/Games.h"
#include "quillane/Engine.h"
#include "script/Parser.h"
#include "services/NovelState.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;
// Each script line is numbered from 1, and every 10 consecutive lines form one block (line / 10),
// so 10,000 lines give block numbers 0 to 1000.
constexpr int kLines = 10000;
constexpr int kStart = 9000; // where the editor's cursor stands before each move

// Ten lines, repeated: images (new ones and moves of the same ones), text and variables.
std::wstring generateScript() {
    std::wstring text;
    for (int line = 1; line <= kLines; ++line) {
        const int block = line / 10;
        const std::wstring n = std::to_wstring(block % 50);
        switch (line % 10) {
        case 0:
            text += L"cg img" + n + L" dot.png " + std::to_wstring(block % 700) + L" 40 2";
            break;
        case 1:
            text += L"var score += 1";
            break;
        case 2:
            text += L"text label" + n + L" 20 300 3 DejaVuSans.ttf 18 line " + std::to_wstring(line);
            break;
        case 3:
            text += L"cg bg" + n + L" bg.png 0 0 1";
            break;
        case 4:
            text += L"var name = Mina";
            break;
        case 5:
            text += L"// a remark";
            break;
        case 6:
            text += L"var count = {{score}}";
            break;
        case 7:
            text += L"text label" + n + L" 20 320 3 DejaVuSans.ttf 18 again " + std::to_wstring(line);
            break;
        case 8:
            text += L"cg img" + n + L" dot.png 100 " + std::to_wstring(block % 500) + L" 2";
            break;
        default:
            text += L"var score -= 1";
            break;
        }
        // Every line, the last one included, ends in a newline.
        text += L'\n';
    }
    return text;
}

// Sets up a throwaway game folder, makes it the working directory, opens an X window to act as the
// parent, and starts the engine in it with the script already read to kStart.
struct Editor {
    Editor() {
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        // The process id in the folder name keeps runs that happen at the same time apart.
        dir = fs::temp_directory_path() / ("quillane-bench-editor-" + std::to_string(getpid()));
        fs::create_directories(dir / "Config");
        fs::create_directories(dir / "Scripts");
        fs::create_directories(dir / "Images");
        fs::create_directories(dir / "Fonts");
        std::ofstream(dir / "Config/Config.xml")
            << "<Tessary><Settings InitialScript=\"start.txt\"/><GameSettings/></Tessary>";
        // std::filesystem::copy_file throws if this font is missing, and the script's text lines
        // name this font.
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "Fonts/DejaVuSans.ttf");
        writePixel(dir / "Images/dot.png");
        writePixel(dir / "Images/bg.png");
        // The engine is started only after this point, and it is given relative names such as
        // start.txt.
        fs::current_path(dir);
        text = generateScript();
        // XOpenDisplay(nullptr) uses DISPLAY, which ready() has already checked before building
        // the Editor.
        display = XOpenDisplay(nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        CreateRenderWindow(nullptr, parent, 800, 600, L"Bench", L"start.txt", L"", L"editor", 1);
        InitNovelSettings(nullptr, parent, L"Bench", L"start.txt", L"", L"editor", 1);
        // This single initial read is what ready() checks afterwards through the parser's
        // readlineno.
        setNovelScriptText(L"start.txt", text.c_str(), kStart, 1);
    }
    // Teardown runs in the reverse order of set-up. The working directory leaves dir before it is
    // removed, and the error_code overloads keep failures here from throwing.
    ~Editor() {
        DestroyRenderWindow();
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
    // A 1x1 PNG, written byte for byte (no image library needed).
    static void writePixel(const fs::path& file) {
        static const unsigned char png[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
            0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        // Binary mode writes the bytes unchanged.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }
    fs::path dir;
    std::wstring text;
    Display* display = nullptr;
    Window parent = 0;
};

// Created on first use by whichever benchmark runs first, shared by both benchmarks, and deleted
// in main after all runs.
Editor* g_editor = nullptr;

bool ready(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return false;
    }
    if (!g_editor) g_editor = new Editor();
    // Each iteration ends back on kStart, so a different line here means the scene is not in the
    // state the benchmark measures from.
    if (qle::currentGame().MainParser()->readlineno != kStart) {
        state.SkipWithError("the script was not read to its start line");
        return false;
    }
    // Sums the entity counts of all layers and reports the total as a counter, so results can be
    // read against the scene's size.
    size_t entities = 0;
    for (const auto& layer : qle::currentGame().Entities().layers())
        entities += layer.second.size();
    state.counters["entities"] = static_cast<double>(entities);
    return true;
}

void BM_EditorBack100Lines(benchmark::State& state) {
    if (!ready(state)) return;
    // Only the 100-line move back is timed. The untimed move forward restores kStart so every
    // iteration starts from the same scene.
    for (auto _ : state) {
        setNovelScriptText(L"start.txt", g_editor->text.c_str(), kStart - 100, 0);
        state.PauseTiming();
        setNovelScriptText(L"start.txt", g_editor->text.c_str(), kStart, 0); // forward again, not measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorBack100Lines)->Unit(benchmark::kMillisecond);

void BM_EditorForward1Line(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        setNovelScriptText(L"start.txt", g_editor->text.c_str(), kStart + 1, 0);
        state.PauseTiming();
        setNovelScriptText(L"start.txt", g_editor->text.c_str(), kStart, 0); // back again, not measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorForward1Line)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // A hand-written main is used so the shared Editor is deleted after all benchmarks have run,
    // which removes its folder. With unrecognised arguments it returns 1 before any Editor exists.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_editor;
    return 0;
}
