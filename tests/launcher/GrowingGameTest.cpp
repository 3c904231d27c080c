// Scripts that loop for as long as the game runs, each once found to crash the engine or to grow its memory
// or its log without end: played by qlplay --autoplay until its time limit, each must end normally with its
// memory and debug.txt within bounds, and errors counted in the exit code.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct GrowingGame {
    const char* name;
    std::vector<std::pair<std::string, std::string>> scripts; // Scripts/<first>: second; start.txt first
    int exitCode;         // 1: errors were reported; 0: played to the time limit (or its end)
    const char* logged;   // in debug.txt (or debug.old.txt), or ""
    const char* reported; // in qlplay's output, or ""
};

std::string lines(const std::string& prefix, int count, size_t letters) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += prefix + std::string(letters, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\n";
    return text;
}

std::vector<GrowingGame> games() {
    std::vector<GrowingGame> g;
    // Forty different errors a pass: every one was kept for the report (2.3 GB, then a crash).
    g.push_back({"ErrorsInALoop",
                 {{"start.txt", "bookmark b1\n" + lines("useTextbox ", 40, 900) + "jump b1\n"}},
                 1,
                 "",
                 "more"});
    // A load from a called script resumed by that same load: the load re-entered itself until the stack
    // overflowed.
    g.push_back({"QuickLoadInACalledScript",
                 {{"start.txt", "script s1.txt\n"}, {"s1.txt", "quickSave\nquickLoad\n"}},
                 1,
                 "a called script resumed by a load asked for another load; ignored",
                 ""});
    g.push_back({"BookmarkVariablesInALoop", {{"start.txt", "bookmark b1 _x _y _z\njump b1\n"}}, 0, "", ""});
    g.push_back(
        {"ReshownCgInALoop", {{"start.txt", "bookmark b1\ncg b2 pic.png 22 552 803\njump b1\n"}}, 0, "", ""});
    // An ERROR longer than the format buffer was dropped and the run reported as clean.
    g.push_back({"LongError",
                 {{"start.txt",
                   "useTextbox " + std::string(1100, 'x') + "\nbg " + std::string(1100, 'y') + ".png\n"}},
                 1,
                 "xxxxxxxxxx",
                 "ERROR"});
    // A repeating timer calling a chain of fifty scripts.
    std::vector<std::pair<std::string, std::string>> timer = {
        {"start.txt", "timer t1 0 repeat script n0.txt\n"}};
    for (int i = 0; i < 50; ++i)
        timer.push_back({"n" + std::to_string(i) + ".txt",
                         i + 1 < 50 ? "script n" + std::to_string(i + 1) + ".txt\n" : "x = 1\n"});
    g.push_back({"TimerCallingAChain", timer, 0, "", ""});
    return g;
}

void makeGame(const fs::path& dir, const GrowingGame& game) {
    qltest::writeFile(dir / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Loop\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "/><GameSettings /></Tessary>\n");
    for (const auto& [name, text] : game.scripts)
        qltest::writeFile(dir / "Scripts" / name, text);
    fs::create_directories(dir / "Images");
    fs::create_directories(dir / "SaveData");
    sf::Image pic;
    pic.create(64, 64, sf::Color::Red);
    ASSERT_TRUE(pic.saveToFile((dir / "Images/pic.png").string()));
    fs::create_directories(dir / "Fonts");
    fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
}

uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

class GrowingGames : public ::testing::TestWithParam<GrowingGame> {};

} // namespace

TEST_P(GrowingGames, EndNormallyWithinTheirBounds) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    const GrowingGame& g = GetParam();
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game, g);
    const qltest::ProcessResult r = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--game", game.string(), "--autoplay", "--max-seconds", "6"},
        game, {"ALSOFT_DRIVERS=null", "QUILLANE_MSGBOX=stderr"}, 60000);
    ASSERT_FALSE(r.timedOut) << "still running long after its time limit";
    ASSERT_EQ(r.signal, 0) << "ended by a signal";
    if (g.exitCode == 0)
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3)
            << r.exitCode << r.err.substr(0, 2000); // 3: time limit
    else
        EXPECT_EQ(r.exitCode, g.exitCode) << r.out << r.err.substr(0, 2000);
    EXPECT_LT(r.peakRssKb, 300 * 1024) << "kB";
    const uintmax_t log = sizeOf(game / "debug.txt");
    EXPECT_LE(log, 16u * 1024 * 1024);
    EXPECT_LE(sizeOf(game / "debug.old.txt"), 16u * 1024 * 1024);
    const std::string text = qltest::readFile(game / "debug.txt") + qltest::readFile(game / "debug.old.txt");
    if (*g.logged) {
        EXPECT_NE(text.find(g.logged), std::string::npos) << g.logged;
    }
    if (*g.reported) {
        EXPECT_NE((r.out + r.err).find(g.reported), std::string::npos) << r.out << r.err.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, GrowingGames, ::testing::ValuesIn(games()),
                         [](const ::testing::TestParamInfo<GrowingGame>& p) {
                             return std::string(p.param.name);
                         });
