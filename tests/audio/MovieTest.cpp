// Movies in a running game (a real window under Xvfb): the picture shows the clip's colours where they
// belong and changes as the clip plays, `wait movieFin` lets the script go on at the end, and movies that
// cannot be read, or stop decoding part-way, never hold the script.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "quillane/Movie.h"

namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

const char* kCommands =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ScriptStrings><Keywords><CmdOptions>"
    "<option name=\"movieFin\" custom=\"movieFin\" /></CmdOptions></Keywords></ScriptStrings>\n";

// A 160x120 clip with a 440 Hz tone: 0.8 s red | blue halves, then 0.8 s green | yellow halves.
void makeClip(const qltest::fs::path& file) {
    qltest::fs::create_directories(file.parent_path());
    const std::string graph = "color=red:s=80x120:d=0.8:r=25[a];color=blue:s=80x120:d=0.8:r=25[b];"
                              "color=lime:s=80x120:d=0.8:r=25[c];color=yellow:s=80x120:d=0.8:r=25[d];"
                              "[a][b]hstack[ab];[c][d]hstack[cd];[ab][cd]concat=n=2:v=1:a=0[v]";
    const auto r = qltest::runProcess({"/usr/bin/ffmpeg",
                                       "-v",
                                       "error",
                                       "-y",
                                       "-filter_complex",
                                       graph,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:duration=1.6",
                                       "-map",
                                       "[v]",
                                       "-map",
                                       "0:a",
                                       "-c:v",
                                       "mpeg4",
                                       "-q:v",
                                       "2",
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-c:a",
                                       "libvorbis",
                                       file.string()},
                                      file.parent_path(), {}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

class MovieGame {
public:
    explicit MovieGame(const std::string& script) : game("CommandFile=\"commands.xml\"") {
        qltest::writeFile(game.dir() / "Config/commands.xml", kCommands);
        qltest::writeFile(game.dir() / "Scripts/start.txt", script);
    }
    // Frames of the real engine until ms passed or done() holds; true when done() held.
    template <typename Done> bool frames(int ms, Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            UpdateRenderWindow();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool scriptWentOn() {
        auto& v = qle::currentGame().SysVars()->variables;
        return v.count(L"after") && v[L"after"] == L"1";
    }
    sf::Image scene() { return qle::currentGame().pRenderTexture->getTexture().copyToImage(); }
    std::string log() {
        DestroyRenderWindow();
        return qltest::readFile(game.dir() / "debug.txt");
    }
    qltest::GameFixture game;
};

::testing::AssertionResult near(sf::Color got, sf::Color want) {
    const auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= 40 && d(got.g, want.g) <= 40 && d(got.b, want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

} // namespace

TEST(Movie, PlaysItsPicturesInPlaceAndReleasesTheWaitAtTheEnd) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    MovieGame g("movie clip clip.mkv 40 20 5 0 0\nwait movieFin\nvar after = 1\n");
    makeClip(g.game.dir() / "Movies/clip.mkv");
    g.game.start();
    g.frames(300, [] { return false; });
    sf::Image first = g.scene();
    EXPECT_TRUE(near(first.getPixel(80, 80), sf::Color::Red))
        << "left half at its own size, placed at (40, 20)";
    EXPECT_TRUE(near(first.getPixel(160, 80), sf::Color::Blue));
    EXPECT_TRUE(near(first.getPixel(20, 10), sf::Color::Black)) << "outside the movie";
    EXPECT_FALSE(g.scriptWentOn()) << "the script waits for the movie";
    g.frames(700, [] { return false; });
    sf::Image second = g.scene();
    EXPECT_TRUE(near(second.getPixel(80, 80), sf::Color::Green));
    EXPECT_TRUE(near(second.getPixel(160, 80), sf::Color::Yellow));
    EXPECT_TRUE(g.frames(5000, [&] { return g.scriptWentOn(); })) << "wait movieFin continues after the end";
}

TEST(Movie, UnreadableAndDamagedMoviesDoNotHoldTheScript) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    MovieGame g("movie bad bad.mkv 0 0 5 0 0\nwait movieFin\nmovie cut cut.mkv 0 0 5 0 0\nwait movieFin\n"
                "var after = 1\n");
    qltest::writeFile(g.game.dir() / "Movies/bad.mkv", "this is no movie");
    // A clip whose second half is overwritten with noise: it opens, then stops decoding part-way.
    makeClip(g.game.dir() / "Movies/full.mkv");
    std::string bytes = qltest::readFile(g.game.dir() / "Movies/full.mkv");
    for (size_t i = bytes.size() / 2; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919u) >> 3);
    qltest::writeFile(g.game.dir() / "Movies/cut.mkv", bytes);
    g.game.start();
    EXPECT_TRUE(g.frames(8000, [&] { return g.scriptWentOn(); }));
    const std::string text = g.log();
    EXPECT_NE(text.find("[Movie::openFromFile] ERROR."), std::string::npos);
    EXPECT_NE(text.find("cannot play movie:bad.mkv"), std::string::npos);
}

TEST(Movie, PlayerReportsSizeFitsAndSteps) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    qltest::TempDir dir;
    makeClip(dir / "clip.mkv");
    sf::RenderTexture target; // a GL context for the picture's texture
    ASSERT_TRUE(target.create(100, 100));
    qle::Movie movie;
    EXPECT_FALSE(movie.openFromFile((dir / "missing.mkv").string()));
    ASSERT_TRUE(movie.openFromFile((dir / "clip.mkv").string()));
    EXPECT_EQ(movie.getSize(), sf::Vector2u(160, 120));
    EXPECT_TRUE(movie.hasAudio());
    EXPECT_EQ(movie.getStatus(), qle::Movie::Stopped);
    int frames = 0;
    while (movie.advanceOneFrame())
        ++frames;
    EXPECT_NEAR(frames, 40, 1) << "1.6 s at 25 frames a second";
    // Stretched into 100x50 at (0, 50): the last picture's halves land in the bottom half.
    movie.fit(0, 50, 100, 50);
    target.clear(sf::Color::Black);
    target.draw(movie);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    EXPECT_TRUE(near(image.getPixel(25, 75), sf::Color::Green));
    EXPECT_TRUE(near(image.getPixel(75, 75), sf::Color::Yellow));
    EXPECT_TRUE(near(image.getPixel(50, 25), sf::Color::Black));
}

// Without a sound device (OpenAL with no backend; read once per process, and CTest gives each test its own)
// the sound track is left out: the pictures follow the wall clock and the movie ends, so the script goes on.
TEST(Movie, WithoutASoundDeviceShowsItsPicturesAndEnds) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    setenv("ALSOFT_DRIVERS", "nodevice", 1);
    MovieGame g("movie clip clip.mkv 40 20 5 0 0\nwait movieFin\nvar after = 1\n");
    makeClip(g.game.dir() / "Movies/clip.mkv");
    g.game.start();
    g.frames(300, [] { return false; });
    sf::Image first = g.scene();
    EXPECT_TRUE(near(first.getPixel(80, 80), sf::Color::Red));
    EXPECT_FALSE(g.scriptWentOn()) << "the script waits for the movie";
    g.frames(700, [] { return false; });
    EXPECT_TRUE(near(g.scene().getPixel(160, 80), sf::Color::Yellow)) << "the pictures go on without sound";
    EXPECT_TRUE(g.frames(5000, [&] { return g.scriptWentOn(); })) << "wait movieFin continues after the end";
    const std::string text = g.log();
    EXPECT_NE(text.find("WARNING. no audio device: sound is off"), std::string::npos);
    EXPECT_EQ(text.find("OpenAL error"), std::string::npos) << text.substr(0, 4000);
}

// A device lost while the movie plays (OpenAL Soft's wave output on /dev/full fails its first write): the
// stream stops asking for sound; the pictures go on by the steady clock and the movie ends.
TEST(Movie, EndsWhenTheSoundDeviceIsLost) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    MovieGame g("movie clip clip.mkv 40 20 5 0 0\nwait movieFin\nvar after = 1\n");
    qltest::writeFile(g.game.dir() / "alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = /dev/full\n");
    setenv("ALSOFT_CONF", (g.game.dir() / "alsoft.conf").string().c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    makeClip(g.game.dir() / "Movies/clip.mkv");
    g.game.start();
    g.frames(400, [] { return false; });
    EXPECT_TRUE(near(g.scene().getPixel(80, 80), sf::Color::Red)) << "0.4 s into the clip: its first half";
    EXPECT_FALSE(g.scriptWentOn()) << "the script waits for the movie";
    EXPECT_TRUE(g.frames(6000, [&] { return g.scriptWentOn(); })) << "wait movieFin continues after the end";
    const std::string text = g.log();
    EXPECT_NE(text.find("WARNING. no audio device: sound is off (the device was lost during play)"),
              std::string::npos);
}
