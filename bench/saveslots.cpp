// Saving and loading a slot of a scene with 50 entities: a background, 40 sprites, two text boxes with text,
// six buttons (one with a caption), a looping tween and music, in an 800x600 window.
//   Save/full          what a save button costs: screenshot, document, both files written and flushed
//   Save/frameThread   what the frame waits for when the game saves (the rest runs in the background)
//   Save/noPng         the same without encoding the picture: screenshot, document, the XML file
//   Save/noScreenshot  the document and its file only
//   Capture, Document, EncodePng: the steps on their own
//   Load               reading, checking and applying the slot (parsers, entities, tween, music)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "host/Games.h"
#include "play/SaveSlots.h"
#include "play/SlotWrite.h"
#include "quillane/Engine.h"
#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/NHelper.h"

namespace {

namespace fs = std::filesystem;

// Fills a w x h image with one colour and saves it; SFML chooses the encoder from the file's
// extension, so the ".png" names used below give PNG files.
void writePng(const fs::path& file, sf::Color colour, unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h, colour);
    image.saveToFile(file.string());
}

// One second of silence as a 16-bit mono WAV: music the engine streams without any codec.
void writeWav(const fs::path& file) {
    // One second at 22,050 samples per second, two bytes per 16-bit mono sample, gives 44,100
    // bytes of sample data.
    const uint32_t rate = 22050, samples = rate;
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk with its header
    // (24) and the data chunk header (8), which makes 36, plus the samples: 36 + 44,100 = 44,136.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // The fmt chunk holds 16 bytes: format 1 (PCM), one channel, the rate, bytes per second (rate
    // x 2 for one 2-byte channel), block size 2 and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    // In signed 16-bit PCM, zero bytes are silence.
    const std::vector<char> silence(samples * 2, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Sprites are laid out in four rows of ten, each cycling through four images; for example, i = 13
// gives c13 with s1.png at x = 20 + 3 x 75 = 245 and y = 20 + 1 x 80 = 100.
std::string sceneScript() {
    std::string s = "bg bg.png\n";
    for (int i = 0; i < 40; ++i)
        s += "cg c" + std::to_string(i) + " s" + std::to_string(i % 4) + ".png " +
             std::to_string(20 + (i % 10) * 75) + " " + std::to_string(20 + (i / 10) * 80) + " 2\n";
    s += "textbox box 40 420 6 720 150 DejaVuSans.ttf 22\n"
         "textbox side 500 340 6 280 60 DejaVuSans.ttf 18\n";
    // Buttons sit 120 pixels apart on one row at y 350: b0 at x 20 and b5 at x 620, each jumping
    // to its own label here0 to here5.
    for (int i = 0; i < 6; ++i)
        s += "button b" + std::to_string(i) + " n.png t.png " + std::to_string(20 + i * 120) +
             " 350 8 jump here" + std::to_string(i) + "\n";
    // The looping tween and repeating music keep running after setup, so every save writes them
    // and every load reapplies them, along with both text boxes and their lines.
    s += "btnText b0 DejaVuSans.ttf 18 \"Go there\n"
         "loop 2 move c0 400 300 1000\n"
         "bgm tune.wav repeat\n"
         "useTextbox side\n"
         "textSpeed side 0\n"
         "\"A note in the side box.\n"
         "~useTextbox box\n"
         "textSpeed box 0\n"
         "textAutoWait on\n"
         "\"A line of dialogue long enough to wrap once or twice in the wide text box at the bottom.\n"
         "~wait\n";
    return s;
}

// Builds a complete game folder, makes it the working directory and starts the engine in it. The
// destructor undoes this in reverse order: the window is closed before the old directory is
// restored and the folder is removed.
class Scene {
public:
    Scene() {
        m_dir = fs::temp_directory_path() / ("quillane-bench-saveslots-" + std::to_string(getpid()));
        for (const char* sub : {"Config", "Scripts", "Images", "Fonts", "BGM", "SaveData"})
            fs::create_directories(m_dir / sub);
        // Config.xml names start.txt as the first script and commands.xml as the command file;
        // commands.xml defines the "repeat" option that the script's bgm line uses.
        std::ofstream(m_dir / "Config/Config.xml")
            << "<?xml version=\"1.0\"?>\n<Tessary><Settings NovelTitle=\"bench\" InitialScript=\"start.txt\" "
               "Width=\"800\" Height=\"600\" ApplicationSize=\"Window\" MsgboxScript=\"\" "
               "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"0\" sysWaitInputIcon=\"n.png\" "
               "/></Tessary>\n";
        std::ofstream(m_dir / "Config/commands.xml")
            << "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option name=\"repeat\" "
               "custom=\"repeat\" /></CmdOptions></Keywords></ScriptStrings>\n";
        std::ofstream(m_dir / "Scripts/start.txt") << sceneScript();
        writePng(m_dir / "Images/bg.png", sf::Color(30, 60, 120), 800, 600);
        for (int i = 0; i < 4; ++i)
            writePng(m_dir / ("Images/s" + std::to_string(i) + ".png"),
                     sf::Color(static_cast<sf::Uint8>(60 * i), 200, 100), 64, 64);
        writePng(m_dir / "Images/n.png", sf::Color(40, 40, 120), 110, 40);
        writePng(m_dir / "Images/t.png", sf::Color(90, 90, 200), 110, 40);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir / "Fonts/DejaVuSans.ttf");
        writeWav(m_dir / "BGM/tune.wav");
        m_oldCwd = fs::current_path();
        // All later paths are relative, for example "SaveData/saveslot1" and the engine's own
        // Config and Scripts lookups, so the directory change must come before the window is
        // created.
        fs::current_path(m_dir);
        setenv("QUILLANE_MSGBOX", "stderr", 1);
        CreateRenderWindow(nullptr, 0, 800, 600, L"bench", L"start.txt", L"", L"application", 1);
        for (int i = 0; i < 10; ++i)
            UpdateRenderWindow();
        // Thanks to the short-circuit, slot 1 is saved only when the system variables exist and at
        // least 50 named entities are present. Load reads that slot, so ok covers both the scene
        // and Load's source.
        ok = qle::currentGame().SysVars() && qle::currentGame().SysVars()->entities.namedCount() >= 50 &&
             qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1");
    }
    ~Scene() {
        DestroyRenderWindow();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Read by ready(); it stays false if any step of the setup failed.
    bool ok = false;

private:
    fs::path m_dir, m_oldCwd;
};

// Created on first use and reset in main, so its destructor runs before benchmark::Shutdown rather
// than during static destruction.
std::unique_ptr<Scene> g_scene;

// The first call builds the scene, and every benchmark reuses that same window and folder. Setup
// cost lands in whichever benchmark runs first, but before its timing loop, because ready() calls
// this first.
Scene& scene() {
    if (!g_scene) g_scene = std::make_unique<Scene>();
    return *g_scene;
}

bool ready(benchmark::State& state) {
    if (scene().ok) return true;
    state.SkipWithError("the scene did not start or could not be saved");
    return false;
}

// Each save benchmark writes its own slot (2, 5, 3 and 4), so slot 1, which Load reads, is never
// overwritten.
void BM_SaveFull(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        if (!qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot2"))
            state.SkipWithError("save failed");
}

// What the frame waits for when a button or quickSave saves: the picture is encoded and the files written
// by a background job (waited for outside the timing).
void BM_SaveFrameThread(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        if (!qle::play::saveSaveDataInBackground(qle::currentGame(), L"SaveData/saveslot5"))
            state.SkipWithError("save failed");
        // Waiting for the background job outside the timing means each iteration starts with no
        // job pending, so jobs don't pile up and only the frame's part of the save is measured.
        state.PauseTiming();
        qle::play::finishSaving();
        state.ResumeTiming();
    }
}

void BM_SaveNoPng(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        sf::Image image;
        qle::play::captureSlotScreenshot(qle::currentGame(), image);
        // DoNotOptimize keeps the capture from being optimised away, because its pixels are never
        // used afterwards.
        benchmark::DoNotOptimize(image.getPixelsPtr());
        const std::string document =
            qle::play::buildSlotDocument(qle::currentGame(), *qle::currentGame().SysVars());
        if (!qle::writeFileAtomically("SaveData/saveslot3.xml", document))
            state.SkipWithError("write failed");
    }
}

void BM_SaveNoScreenshot(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        const std::string document =
            qle::play::buildSlotDocument(qle::currentGame(), *qle::currentGame().SysVars());
        if (!qle::writeFileAtomically("SaveData/saveslot4.xml", document))
            state.SkipWithError("write failed");
    }
}

void BM_Capture(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        sf::Image image;
        qle::play::captureSlotScreenshot(qle::currentGame(), image);
        benchmark::DoNotOptimize(image.getPixelsPtr());
    }
}

void BM_Document(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qle::play::buildSlotDocument(qle::currentGame(), *qle::currentGame().SysVars()));
}

void BM_EncodePng(benchmark::State& state) {
    if (!ready(state)) return;
    // The screenshot is captured once, before the loop, so each iteration times only PNG encoding
    // and the file write, which overwrites the same file every time.
    sf::Image image;
    qle::play::captureSlotScreenshot(qle::currentGame(), image);
    for (auto _ : state)
        image.saveToFile("SaveData/encoded.png");
}

void BM_Load(benchmark::State& state) {
    if (!ready(state)) return;
    // Every iteration applies the same slot 1 to the running scene, so each load starts from that
    // saved state.
    for (auto _ : state)
        if (!qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"))
            state.SkipWithError("load failed");
}

} // namespace

// MeasureProcessCPUTime makes the CPU column count all of the process's threads, not just the
// benchmark thread. Save/frameThread leaves it off, because it is about the frame's wall-clock
// wait.
BENCHMARK(BM_SaveFull)->Name("Save/full")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveFrameThread)->Name("Save/frameThread")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNoPng)->Name("Save/noPng")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveNoScreenshot)
    ->Name("Save/noScreenshot")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Capture)->Name("Capture")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Document)->Name("Document")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_EncodePng)->Name("EncodePng")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Load)->Name("Load")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The engine is shut down before the process ends, not by a static destructor.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // If no benchmark ran, g_scene is empty and reset does nothing.
    g_scene.reset();
    benchmark::Shutdown();
    return 0;
}
