// The engine embedded in an editor, driven from outside through qledit-host as a real editor drives it:
// the window tree, the scene at the editor's line, test plays, image placement and the particle preview.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "X11Probe.h"

namespace {

// qledit-host as a child process: commands go to its standard input, answers come back line by line.
class HostProcess {
public:
    // at: where the host window goes; tests running side by side on one display must not cover each other's
    // windows, or the covered pixels read back undefined.
    HostProcess(const qltest::fs::path& game, int width, int height, const std::string& at) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            const std::string bin = qltest::binPath("qledit-host").string();
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            const std::string dir = game.string();
            execl(bin.c_str(), bin.c_str(), "--game", dir.c_str(), "--size", size.c_str(), "--at", at.c_str(),
                  nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_ready = readLine();
    }
    ~HostProcess() {
        if (m_pid <= 0) return;
        send("quit");
        close(m_in);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            usleep(20000);
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        close(m_out);
    }

    const std::string& ready() const { return m_ready; }

    // Sends one command and returns its answer line ("ok ..." or "error ...", "" on timeout).
    std::string send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
        for (std::string answer = readLine(); !answer.empty(); answer = readLine())
            if (answer.rfind("ok", 0) == 0 || answer.rfind("error", 0) == 0) return answer;
        return "";
    }

private:
    std::string readLine() {
        for (;;) {
            if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 30000) <= 0) return "";
            char chunk[1024];
            const ssize_t got = read(m_out, chunk, sizeof chunk);
            if (got <= 0) return "";
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    std::string m_ready;
};

void writeImage(const qltest::fs::path& file, unsigned size, sf::Color colour) {
    sf::Image image;
    image.create(size, size, colour);
    qltest::fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

class EditorHost : public ::testing::Test {
protected:
    // Real pointer moves and clicks: a display of the test's own, so tests running beside it cannot move the
    // pointer or cover the windows (the host process and xdotool inherit it).
    qltest::PrivateDisplay m_display;

    void SetUp() override {
        ASSERT_TRUE(m_display.ok()) << "no private display (Xvfb)";
        qltest::writeFile(
            m_dir.path() / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings InitialScript=\"start.txt\" "
            "/><GameSettings /></Tessary>\n");
        writeImage(m_dir.path() / "Images/red.png", 100, sf::Color::Red);
        writeImage(m_dir.path() / "Images/green.png", 100, sf::Color::Green);
        writeImage(m_dir.path() / "Images/blue.png", 100, sf::Color::Blue);
        writeImage(m_dir.path() / "Images/yellow.png", 100, sf::Color::Yellow);
        writeImage(m_dir.path() / "Images/white.png", 100, sf::Color::White);
        writeImage(m_dir.path() / "Particles/spark.png", 4, sf::Color::White);
        script("cg a red.png 0 0 1\ncg b green.png 100 0 2\ncg c blue.png 200 0 3\ncg d white.png 300 0 4\n");
    }
    void script(const std::string& text) { qltest::writeFile(m_dir.path() / "Scripts/start.txt", text); }

    // The engine's child window, from the host's "ready PARENT CHILD" line.
    static void windows(const std::string& ready, Window& parent, Window& child) {
        std::istringstream in(ready);
        std::string word;
        in >> word >> parent >> child;
    }

    void click(Window w, int x, int y) {
        const auto result =
            qltest::runProcess({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(w),
                                std::to_string(x), std::to_string(y), "click", "1"},
                               m_dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // The presented colours at the centres of the four image places.
    std::vector<uint32_t> row(qltest::X11Probe& probe, Window w) {
        std::vector<uint32_t> out;
        for (int x = 50; x < 400; x += 100)
            out.push_back(probe.pixel(w, x, 50));
        return out;
    }

    qltest::TempDir m_dir;
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00,
                   kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST_F(EditorHost, SceneFollowsTheEditorsLineAndATestPlayLeavesItUnchanged) {
    qltest::X11Probe probe;
    ASSERT_TRUE(probe.ok()) << "needs a display (xvfb-run)";
    HostProcess host(m_dir.path(), 400, 200, "860,0");
    Window parent = 0, child = 0;
    windows(host.ready(), parent, child);
    ASSERT_NE(child, 0u) << "host did not start: " << host.ready();

    Window root = 0, treeParent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(probe.display(), child, &root, &treeParent, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(treeParent, parent) << "the engine's window is a child of the editor's";

    ASSERT_EQ(host.send("load start.txt 2"), "ok load start.txt 2");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kRed, kGreen, kBlack, kBlack}));
    host.send("line 3");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kRed, kGreen, kBlue, kBlack}));
    host.send("line 1");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kRed, kBlack, kBlack, kBlack}))
        << "moving back removes what later lines created";

    // The editor changes the line its cursor stands on: the line runs again with its new text.
    script("cg a yellow.png 0 0 1\ncg b green.png 100 0 2\ncg c blue.png 200 0 3\ncg d white.png 300 0 4\n");
    host.send("load start.txt 1");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kYellow, kBlack, kBlack, kBlack}));

    host.send("line 3");
    host.send("frames 4");
    const std::vector<uint32_t> edit = row(probe, child);
    EXPECT_EQ(edit, (std::vector<uint32_t>{kYellow, kGreen, kBlue, kBlack}));
    ASSERT_EQ(host.send("play"), "ok play");
    host.send("frames 2");
    // The play starts where edit mode left the script: waiting for the player, whose click reads on.
    click(child, 10, 190);
    host.send("frames 6");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kYellow, kGreen, kBlue, kWhite}))
        << "the test play runs on from the editor's line";
    ASSERT_EQ(host.send("edit"), "ok edit");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), edit) << "edit mode shows the scene as it was before the play";
    host.send("line 4");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kYellow, kGreen, kBlue, kWhite}))
        << "the editor goes on from where it was";
}

TEST_F(EditorHost, AddCGIsPlacedByARealClickAndReported) {
    qltest::X11Probe probe;
    ASSERT_TRUE(probe.ok()) << "needs a display (xvfb-run)";
    HostProcess host(m_dir.path(), 400, 200, "860,240");
    Window parent = 0, child = 0;
    windows(host.ready(), parent, child);
    ASSERT_NE(child, 0u) << "host did not start: " << host.ready();
    host.send("load start.txt 1");
    ASSERT_EQ(host.send("addcg green.png"), "ok addcg");
    host.send("frames 2");
    const std::string id = std::to_string(child);
    ASSERT_EQ(
        qltest::runProcess({"/usr/bin/xdotool", "mousemove", "--window", id, "250", "120"}, m_dir.path())
            .exitCode,
        0);
    host.send("frames 4");
    EXPECT_EQ(probe.pixel(child, 250, 120), kGreen) << "the image follows the mouse";
    ASSERT_EQ(qltest::runProcess({"/usr/bin/xdotool", "click", "1"}, m_dir.path()).exitCode, 0);
    host.send("frames 4");
    const std::string placed = host.send("info");
    EXPECT_EQ(placed.substr(0, 22), "ok info mouse 250 120 ") << placed;
    // state 2, kind 2 (placed), the image's size, its scale in percent and its name
    EXPECT_NE(placed.find("selection 2 2 100 100 100 name green.png"), std::string::npos) << placed;
    const std::string again = host.send("info");
    EXPECT_NE(again.find("selection 0 "), std::string::npos) << "a report is given once: " << again;
}

// The preview opened beside the game window: particles appear and move on, and closing the preview leaves
// the game window running.
TEST_F(EditorHost, ParticlePreviewBesideTheGameWindow) {
    qltest::X11Probe probe;
    ASSERT_TRUE(probe.ok()) << "needs a display (xvfb-run)";
    HostProcess host(m_dir.path(), 400, 200, "860,480");
    Window parent = 0, child = 0;
    windows(host.ready(), parent, child);
    ASSERT_NE(child, 0u) << "host did not start: " << host.ready();
    host.send("load start.txt 1");
    const std::string opened = host.send("particles spark.png 30 200 400 200 150 60 40");
    ASSERT_EQ(opened.rfind("ok particles ", 0), 0u) << opened;
    const Window preview = std::stoul(opened.substr(13));

    // Where the particles are, in the area around (200, 150), at two moments.
    const auto lit = [&] {
        std::vector<bool> out;
        for (int y = 110; y <= 190; y += 2)
            for (int x = 140; x <= 260; x += 2)
                out.push_back(probe.pixel(preview, x, y) == kWhite);
        return out;
    };
    host.send("frames 3");
    const std::vector<bool> first = lit();
    host.send("frames 40"); // 600 ms: every particle has been replaced
    const std::vector<bool> later = lit();
    EXPECT_GT(std::count(first.begin(), first.end(), true), 0) << "particles are drawn";
    EXPECT_NE(first, later) << "particles expire and appear elsewhere";
    EXPECT_EQ(probe.pixel(preview, 50, 50), 0x64FA32u) << "the marker in the corner";

    ASSERT_EQ(host.send("closeparticles"), "ok closeparticles");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kRed, kBlack, kBlack, kBlack}))
        << "the game window still presents its scene";
    host.send("line 2");
    host.send("frames 4");
    EXPECT_EQ(row(probe, child), (std::vector<uint32_t>{kRed, kGreen, kBlack, kBlack})) << "and still runs";
}

} // namespace
