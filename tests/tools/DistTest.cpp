// qlpak dist: the demo shipped as a player downloads it. The bundle is built twice (same bytes), every ELF
// in it is checked with ldd, and it is unpacked into a folder whose name has spaces and played to its end,
// from another working folder, read-only, in a mount namespace where the libraries it brings along are
// hidden from the system (an empty file bound over each).
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "walk-park";
constexpr const char* kTitle = "Quillane Demo: A Walk in the Park";

// What ldd may find outside the bundle: the libraries every desktop has (the C library family, OpenGL and
// its driver library, X11 and xcb with the small libraries libXdmcp and libSM use, the ALSA client).
const std::set<std::string> kBaseLibraries = {
    "ld-linux-x86-64.so.2", "libc.so.6",          "libm.so.6",       "libdl.so.2",
    "libpthread.so.0",      "librt.so.1",         "libresolv.so.2",  "libmvec.so.1",
    "libutil.so.1",         "libGL.so.1",         "libGLX.so.0",     "libGLdispatch.so.0",
    "libOpenGL.so.0",       "libEGL.so.1",        "libdrm.so.2",     "libX11.so.6",
    "libX11-xcb.so.1",      "libXext.so.6",       "libXrandr.so.2",  "libXrender.so.1",
    "libXfixes.so.3",       "libXcursor.so.1",    "libXi.so.6",      "libXau.so.6",
    "libXdmcp.so.6",        "libbsd.so.0",        "libmd.so.0",      "libxcb.so.1",
    "libxcb-dri3.so.0",     "libxcb-render.so.0", "libxcb-shm.so.0", "libxcb-randr.so.0",
    "libxcb-xfixes.so.0",   "libasound.so.2",     "libSM.so.6",      "libICE.so.6",
    "libuuid.so.1",
};

// The system's copies of what the bundle must bring itself.
const char* const kHiddenLibraries =
    "libsfml-* libopenal.so* libfreetype.so* libpugixml.so* libzip.so* liblzma.so* libavcodec.so* "
    "libavformat.so* libavutil.so* libswscale.so* libswresample.so* libstdc++.so* libmpg123.so* libopus.so* "
    "libopusfile.so* libogg.so*";

// Inside the namespace: hide the libraries, make the game folder read-only, start the game by its full path
// and report its process name once its window (found by the game's title) is up. Autoplay writes its shots
// (into the player's home) so that it reads at the reading pace: read as skip mode reads, the demo without
// its movie is over in a fraction of a second, before the window can be found.
const char* const kPlayScript = R"sh(
game=$1; empty=$2; name=$3; title=$4
mount --make-rprivate / || exit 90
cd /usr/lib/x86_64-linux-gnu || exit 90
for f in $5; do
  if [ -f "$f" ] && [ ! -L "$f" ]; then mount --bind "$empty" "$f" || exit 91; fi
done
if [ -s libstdc++.so.6 ] || [ -s libsfml-graphics.so.2.5 ]; then echo "system libraries still visible"; exit 92; fi
mount --bind "$game" "$game" && mount -o remount,bind,ro "$game" || exit 93
if touch "$game/probe" 2>/dev/null; then echo "game folder writable"; exit 94; fi
cd / || exit 95
"$game/$name" --autoplay --strict --max-seconds 120 --shots "$HOME/shots" &
pid=$!
if timeout 60 xdotool search --sync --name "$title" >/dev/null; then echo "window-title-found"; fi
grep -E 'libmpg123|libopusfile|libavcodec' /proc/$pid/maps | awk '{print "mapped=" $6}' | sort -u
echo "process-name=$(cat /proc/$pid/comm)"
wait $pid
echo "exit=$?"
)sh";

bool canUseMountNamespaces() {
    return geteuid() == 0 && qltest::runProcess({"/usr/bin/unshare", "-m", "/bin/true"}, "/").exitCode == 0;
}

// The demo with faster text and shorter pauses than a player wants; the script is the same.
fs::path prepareDemo(const fs::path& dir) {
    const fs::path game = dir / "demo";
    const qltest::ProcessResult prepared = qltest::runProcess(
        {"/bin/bash", std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh", game.string()}, dir);
    EXPECT_EQ(prepared.exitCode, 0) << prepared.err;
    std::string config = qltest::readFile(game / "Config/Config.xml");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"sysTextSpeed=\"30\"", "sysTextSpeed=\"2\""},
          {"sysAutoWait=\"1500\"", "sysAutoWait=\"50\""}}) {
        const size_t at = config.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) config.replace(at, from.size(), to);
    }
    qltest::writeFile(game / "Config/Config.xml", config);
    return game;
}

qltest::ProcessResult dist(const fs::path& game, const fs::path& out, const std::string& name,
                           const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {qltest::binPath("qlpak").string(),
                                     "dist",
                                     "--game",
                                     game.string(),
                                     "--out",
                                     out.string(),
                                     "--name",
                                     name};
    argv.insert(argv.end(), more.begin(), more.end());
    return qltest::runProcess(argv, game.parent_path(), {}, 240000);
}

std::string archiveName(const std::string& name) {
    return name + "-linux-x86_64.tar.gz";
}

bool isElf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in && std::string(magic, 4) == "\x7f"
                                          "ELF";
}

// Every library ldd resolves for the bundle's ELF files outside the bundle and not a base library, as
// "file: library => path".
std::vector<std::string> foreignLibraries(const fs::path& bundle) {
    std::vector<std::string> foreign;
    for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
        if (!entry.is_regular_file() || !isElf(entry.path())) continue;
        // The speech plug-in uses the system's espeak-ng (with its voice data and the sound-server clients it
        // brings): its one library from outside is checked on its own.
        if (entry.path().filename() == "libQuillaneSpeech.so") continue;
        const qltest::ProcessResult ldd = qltest::runProcess({"/usr/bin/ldd", entry.path().string()}, bundle);
        EXPECT_EQ(ldd.exitCode, 0) << entry.path() << ldd.err;
        std::istringstream lines(ldd.out);
        for (std::string line; std::getline(lines, line);) {
            // "\tlibfoo.so.1 => /path/with spaces/libfoo.so.1 (0x...)", or the loader: "\t/lib64/ld-...so.2
            // (0x...)"
            const size_t start = line.find_first_not_of(" \t");
            const size_t arrow = line.find(" => ");
            const size_t address = line.rfind(" (0x");
            if (start == std::string::npos || address == std::string::npos) continue;
            const std::string soname = line.substr(start, std::min(arrow, address) - start);
            const std::string path =
                arrow == std::string::npos ? soname : line.substr(arrow + 4, address - (arrow + 4));
            if (soname == "linux-vdso.so.1") continue;
            const std::string base = fs::path(soname).filename().string();
            if (path.rfind(bundle.string() + "/", 0) == 0 || kBaseLibraries.count(base)) continue;
            foreign.push_back(entry.path().lexically_relative(bundle).string() + ": " + line);
        }
    }
    return foreign;
}

// Plays the unpacked bundle read-only with the system's copies of the bundled libraries hidden; returns the
// play script's output (empty after a failed assertion).
std::string playHidden(const fs::path& tmp, const fs::path& bundle, const std::string& name,
                       const std::string& title, const fs::path& home) {
    qltest::PrivateDisplay display;
    EXPECT_TRUE(display.ok());
    if (!display.ok()) return {};
    fs::create_directories(home);
    std::ofstream(tmp / "empty").close();
    const qltest::ProcessResult play = qltest::runProcess(
        {"/usr/bin/unshare", "-m", "/bin/sh", "-c", kPlayScript, "sh", bundle.string(),
         (tmp / "empty").string(), name, title, kHiddenLibraries},
        tmp, {"ALSOFT_DRIVERS=null", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "share").string()},
        200000);
    const std::string tail = play.err.substr(play.err.size() > 4000 ? play.err.size() - 4000 : 0);
    EXPECT_FALSE(play.timedOut) << play.out << tail;
    EXPECT_NE(play.out.find("exit=0"), std::string::npos) << play.out << tail;
    EXPECT_NE(play.out.find("the script reached its end"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("window-title-found"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("process-name=" + name.substr(0, 15)), std::string::npos) << play.out;
    return play.out;
}

} // namespace

TEST(Dist, DemoShipsReproduciblyAndPlaysReadOnlyWithoutTheSystemsLibraries) {
    qltest::TempDir tmp;
    const fs::path game = prepareDemo(tmp.path());
    const qltest::ProcessResult first = dist(game, tmp / "out1", kName);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("bundled FFmpeg (the movie decoder), "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(" files): Movies/dusk.ogv\n"), std::string::npos) << first.out;
    // Newer file times and another umask must not change a byte.
    for (const auto& entry : fs::recursive_directory_iterator(game))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now());
    const mode_t oldMask = umask(077);
    const qltest::ProcessResult second = dist(game, tmp / "out2", kName);
    umask(oldMask);
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    const std::string archive = qltest::readFile(tmp / "out1" / archiveName(kName));
    ASSERT_GT(archive.size(), 1000u);
    EXPECT_TRUE(archive == qltest::readFile(tmp / "out2" / archiveName(kName))) << "the two archives differ";

    // What a player unpacks.
    const fs::path parent = tmp / "Games for the week end";
    fs::create_directories(parent);
    const qltest::ProcessResult untar = qltest::runProcess(
        {"/bin/tar", "-xzf", (tmp / "out1" / archiveName(kName)).string(), "-C", parent.string()},
        tmp.path());
    ASSERT_EQ(untar.exitCode, 0) << untar.err;
    const fs::path bundle = parent / kName;
    for (const char* file :
         {"walk-park", "lib/libEngine.so", "lib/libQuillanePackageReader.so",
          "lib/libQuillaneMovieDecoder.so", "lib/libQuillaneSpeech.so", "lib/libstdc++.so.6",
          "Config/Config.xml", "Scripts.qlpak", "Images.qlpak", "Fonts.qlpak", "Movies/dusk.ogv",
          "walk-park.desktop", "walk-park.png", "README.txt", "add-to-menu.sh"})
        EXPECT_TRUE(fs::is_regular_file(bundle / file)) << file;
    EXPECT_FALSE(fs::exists(bundle / "Scripts")) << "resource folders ship as packages";
    EXPECT_NE(qltest::readFile(bundle / "walk-park.desktop").find(std::string("Name=") + kTitle),
              std::string::npos);
    EXPECT_NE(qltest::readFile(bundle / "README.txt").find("debug.txt"), std::string::npos);
    // The menu entry a player adds names the launcher by its full path.
    const qltest::ProcessResult menu = qltest::runProcess({(bundle / "add-to-menu.sh").string()}, "/",
                                                          {"XDG_DATA_HOME=" + (tmp / "menu").string()});
    EXPECT_EQ(menu.exitCode, 0) << menu.err;
    EXPECT_NE(qltest::readFile(tmp / "menu/applications/walk-park.desktop")
                  .find("\nExec=\"" + (bundle / kName).string() + "\"\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(tmp / "menu/icons/hicolor/256x256/apps/walk-park.png"));
    sf::Image icon; // the middle of the 800x600 title picture
    EXPECT_TRUE(icon.loadFromFile((bundle / "walk-park.png").string()));
    EXPECT_EQ(icon.getSize(), sf::Vector2u(256, 256));
    const std::vector<std::string> foreign = foreignLibraries(bundle);
    EXPECT_TRUE(foreign.empty()) << foreign.size() << " libraries from outside, first: " << foreign.front();

    if (!canUseMountNamespaces())
        GTEST_SKIP() << "playing with the system's libraries hidden needs root (unshare -m)";
    const fs::path home = tmp / "home";
    playHidden(tmp.path(), bundle, kName, kTitle, home);
    // The game folder was read-only: the play count went to the player's own folder.
    bool saved = false;
    if (fs::exists(home / "share"))
        for (const auto& entry : fs::recursive_directory_iterator(home / "share"))
            saved = saved || entry.path().filename() == "global0.xml";
    EXPECT_TRUE(saved) << "no global0.xml below XDG_DATA_HOME";
}

TEST(Dist, GameWithoutMoviesLeavesTheMovieDecoderOut) {
    qltest::TempDir tmp;
    const fs::path game = prepareDemo(tmp.path());
    fs::remove_all(game / "Movies");
    std::string park = qltest::readFile(game / "Scripts/park.txt");
    const size_t movie = park.find("~movie dusk");
    ASSERT_NE(movie, std::string::npos);
    park.erase(movie, park.find("jump", movie) - movie); // the movie and its wait
    qltest::writeFile(game / "Scripts/park.txt", park);
    sf::Image given; // a square icon is taken as drawn
    given.create(64, 64, sf::Color(10, 200, 30));
    ASSERT_TRUE(given.saveToFile((tmp / "icon.png").string()));
    const qltest::ProcessResult made =
        dist(game, tmp / "out", "quiet-walk", {"--icon", (tmp / "icon.png").string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const fs::path bundle = tmp / "out/quiet-walk";
    sf::Image icon;
    EXPECT_TRUE(icon.loadFromFile((bundle / "quiet-walk.png").string()));
    EXPECT_EQ(icon.getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(icon.getPixel(5, 5), sf::Color(10, 200, 30));
    EXPECT_TRUE(fs::exists(bundle / "lib/libQuillanePackageReader.so"));
    EXPECT_FALSE(fs::exists(bundle / "lib/libQuillaneMovieDecoder.so"));
    EXPECT_FALSE(fs::exists(bundle / "lib/libavcodec.so.59"));
    const qltest::ProcessResult needed = qltest::runProcess(
        {"/usr/bin/patchelf", "--print-needed", (bundle / "lib/libQuillaneSpeech.so").string()}, tmp.path());
    EXPECT_NE(needed.out.find("libespeak-ng.so.1"), std::string::npos) << needed.out;
    std::istringstream lines(needed.out);
    for (std::string line; std::getline(lines, line);) {
        if (line != "libespeak-ng.so.1" && !kBaseLibraries.count(line)) {
            EXPECT_TRUE(fs::exists(bundle / "lib" / line)) << line << " is neither the system's nor shipped";
        }
    }
    EXPECT_FALSE(fs::exists(bundle / "lib/libespeak-ng.so.1"))
        << "the synthesizer and its voice data are the system's";
    EXPECT_LT(fs::file_size(tmp / "out" / archiveName("quiet-walk")), 20u * 1024 * 1024);
    // Started from elsewhere, the launcher plays the game beside it.
    qltest::PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    const qltest::ProcessResult play = qltest::runProcess(
        {(bundle / "quiet-walk").string(), "--autoplay", "--strict", "--max-seconds", "120"}, tmp.path(),
        {"ALSOFT_DRIVERS=null"}, 180000);
    EXPECT_EQ(play.exitCode, 0) << play.out
                                << play.err.substr(play.err.size() > 4000 ? play.err.size() - 4000 : 0);
    EXPECT_NE(play.out.find("the script reached its end"), std::string::npos) << play.out;
    EXPECT_TRUE(fs::exists(bundle / "SaveData/global0.xml")) << "a writable game folder keeps its saves";
}

TEST(Dist, RefusesToReplaceAFolderItDidNotMake) {
    qltest::TempDir tmp;
    qltest::writeFile(tmp / "game/Config/Config.xml",
                      "<Tessary><Settings NovelTitle=\"T\" InitialScript=\"s.txt\" /></Tessary>");
    qltest::writeFile(tmp / "out/mine/notes.txt", "keep");
    const qltest::ProcessResult made = dist(tmp / "game", tmp / "out", "mine");
    EXPECT_NE(made.exitCode, 0);
    EXPECT_NE(made.err.find("not a game built by qlpak dist"), std::string::npos) << made.err;
    EXPECT_EQ(qltest::readFile(tmp / "out/mine/notes.txt"), "keep");
    const qltest::ProcessResult badName = dist(tmp / "game", tmp / "out", "../evil");
    EXPECT_EQ(badName.exitCode, 2) << badName.err;
}

// Each decoder ships for the files that need it, as their first bytes say (not their names), and the output
// says what came, its size and why: MP3 brings the sound decoder only; an M4A voice in a package brings
// FFmpeg.
TEST(Dist, EachDecoderShipsOnlyForTheFilesThatNeedIt) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    qltest::writeFile(game / "Config/Config.xml",
                      "<Tessary><Settings NovelTitle=\"Songs\" InitialScript=\"s.txt\" /></Tessary>");
    qltest::writeFile(game / "Scripts/s.txt", "bgm theme.mp3\nvoice v line.m4a\n");
    for (const auto& [file, codec] : {std::pair<std::string, std::string>{"BGM/theme.mp3", "libmp3lame"},
                                      {"SFX/chime.ogg", "libvorbis"},
                                      {"Voices/line.m4a", "aac"}}) {
        fs::create_directories((game / file).parent_path());
        const qltest::ProcessResult made =
            qltest::runProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                "sine=duration=0.3", "-c:a", codec, (game / file).string()},
                               game);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    sf::Image title;
    title.create(40, 30, sf::Color::Red);
    fs::create_directories(game / "Images");
    ASSERT_TRUE(title.saveToFile((game / "Images/title.png").string()));
    const fs::path voices = tmp / "Voices";
    fs::rename(game / "Voices", voices); // kept aside for the second build

    const qltest::ProcessResult mp3 = dist(game, tmp / "out", "songs");
    ASSERT_EQ(mp3.exitCode, 0) << mp3.out << mp3.err;
    for (const char* file :
         {"lib/libQuillaneSoundDecoder.so", "lib/libmpg123.so.0", "lib/libopusfile.so.0", "BGM.qlpak"})
        EXPECT_TRUE(fs::exists(tmp / "out/songs" / file)) << file;
    EXPECT_FALSE(fs::exists(tmp / "out/songs/lib/libQuillaneMovieDecoder.so"));
    EXPECT_FALSE(fs::exists(tmp / "out/songs/lib/libavcodec.so.59"));
    EXPECT_NE(mp3.out.find("bundled the sound decoder (libmpg123, libopusfile), "), std::string::npos)
        << mp3.out;
    EXPECT_NE(mp3.out.find(" files): BGM/theme.mp3\n"), std::string::npos) << mp3.out;
    EXPECT_NE(mp3.out.find("left out FFmpeg"), std::string::npos) << mp3.out;

    // The voice, in a package: FFmpeg comes for it, and says so.
    fs::rename(voices, game / "Voices");
    const qltest::ProcessResult zipped = qltest::runProcess(
        {"/usr/bin/zip", "-q", "-r", "-P", QUILLANE_DEFAULT_PACKAGE_PASSWORD, "Voices.qlpak", "Voices"},
        game);
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    fs::remove_all(game / "Voices");
    const qltest::ProcessResult m4a = dist(game, tmp / "out", "songs");
    ASSERT_EQ(m4a.exitCode, 0) << m4a.out << m4a.err;
    EXPECT_TRUE(fs::exists(tmp / "out/songs/lib/libQuillaneMovieDecoder.so"));
    EXPECT_TRUE(fs::exists(tmp / "out/songs/lib/libavcodec.so.59"));
    EXPECT_NE(m4a.out.find("bundled FFmpeg (the movie decoder), "), std::string::npos) << m4a.out;
    EXPECT_NE(m4a.out.find(" files): Voices.qlpak: Voices/line.m4a\n"), std::string::npos) << m4a.out;
}

// The done-when of a small game: the demo without its movie, its music MP3 and Opus, ships as an archive of
// at most 12 MB without FFmpeg and plays both pieces with the system's copies of every bundled library
// (libmpg123, libopus, libopusfile, libogg and FFmpeg's among them) hidden.
TEST(Dist, Mp3AndOpusMusicShipsSmallAndPlaysWithoutTheSystemsLibraries) {
    qltest::TempDir tmp;
    const fs::path game = prepareDemo(tmp.path());
    fs::remove_all(game / "Movies");
    std::string park = qltest::readFile(game / "Scripts/park.txt");
    const size_t movie = park.find("~movie dusk");
    ASSERT_NE(movie, std::string::npos);
    park.erase(movie, park.find("jump", movie) - movie);
    qltest::writeFile(game / "Scripts/park.txt", park);
    std::string start = qltest::readFile(game / "Scripts/start.txt");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"bgm theme.ogg repeat", "bgm theme.mp3 repeat"},
          {"bookmark counted\n", "bookmark counted\nbgm walk.opus repeat\n"}}) {
        const size_t at = start.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        start.replace(at, from.size(), to);
    }
    qltest::writeFile(game / "Scripts/start.txt", start);
    for (const auto& [file, codec] :
         {std::pair<std::string, std::string>{"BGM/theme.mp3", "libmp3lame"}, {"BGM/walk.opus", "libopus"}}) {
        const qltest::ProcessResult made =
            qltest::runProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i",
                                (game / "BGM/theme.ogg").string(), "-c:a", codec, (game / file).string()},
                               game);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    fs::remove(game / "BGM/theme.ogg");
    const std::string name = "mp3-opus-walk";
    const qltest::ProcessResult made = dist(game, tmp / "out", name);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    std::cout << made.out; // the sizes, for the record
    // A sanitizer build ships the sanitizers' runtimes and an unoptimised engine: its size says nothing of
    // what players download.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LE(fs::file_size(tmp / "out" / archiveName(name)), 12u * 1024 * 1024);
#endif
    const fs::path bundle = tmp / "out" / name;
    for (const char* file : {"lib/libQuillaneSoundDecoder.so", "lib/libmpg123.so.0", "lib/libopusfile.so.0",
                             "lib/libopus.so.0", "BGM.qlpak"})
        EXPECT_TRUE(fs::is_regular_file(bundle / file)) << file;
    for (const auto& entry : fs::directory_iterator(bundle / "lib"))
        EXPECT_EQ(entry.path().filename().string().rfind("libav", 0), std::string::npos) << entry.path();
    EXPECT_FALSE(fs::exists(bundle / "lib/libQuillaneMovieDecoder.so"));
    const std::vector<std::string> foreign = foreignLibraries(bundle);
    EXPECT_TRUE(foreign.empty()) << foreign.size() << " libraries from outside, first: " << foreign.front();

    if (!canUseMountNamespaces())
        GTEST_SKIP() << "playing with the system's libraries hidden needs root (unshare -m)";
    const fs::path home = tmp / "home";
    const std::string out = playHidden(tmp.path(), bundle, name, kTitle, home);
    // The decoders' libraries came from the bundle (the system's copies were hidden anyway).
    for (const char* library : {"/lib/libmpg123.so.0", "/lib/libopusfile.so.0"})
        EXPECT_NE(out.find("mapped=" + bundle.string() + library), std::string::npos) << library << "\n"
                                                                                      << out;
    EXPECT_EQ(out.find("libavcodec"), std::string::npos) << out;
    // Neither piece failed or came out damaged: no warning or error of the game's log names them.
    std::string logs;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().filename() == "debug.txt") logs += qltest::readFile(entry.path());
    ASSERT_FALSE(logs.empty()) << "no debug.txt below " << home;
    for (const char* file : {"BGM/theme.mp3", "BGM/walk.opus"})
        EXPECT_NE(logs.find(file), std::string::npos) << file << " was never opened:\n" << logs;
    std::istringstream lines(logs);
    for (std::string line; std::getline(lines, line);) {
        const bool names =
            line.find("theme.mp3") != std::string::npos || line.find("walk.opus") != std::string::npos;
        const bool bad = line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos;
        EXPECT_FALSE(names && bad) << line;
    }
}
