#pragma once
// A game played by qlplay as a player plays it: started in its folder, its window found by title on the
// test's display, driven with xdotool, its presented pixels and debug.txt read back, closed at the end.
// Include after any other SFML header (Xlib's None macro, through the window probe).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../host/X11Probe.h"
#include "TestSupport.h"

namespace qltest {

// Asks done every 20 ms until it says yes or the time is up.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// A w x h picture of one colour.
inline void writePicture(const fs::path& file, sf::Color colour, unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h, colour);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

class PlayedWindow {
public:
    // Starts qlplay (with args) in dir and waits for its window, titled title.
    void start(const fs::path& dir, const std::string& title, const std::vector<std::string>& env,
               const std::vector<std::string>& args = {}, int timeoutMs = 60000) {
        ASSERT_TRUE(m_x.ok()) << "needs a display (run under xvfb-run)";
        m_dir = dir;
        std::vector<std::string> argv = {binPath("qlplay").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        m_process = std::async(std::launch::async, [=] { return runProcess(argv, dir, env, timeoutMs); });
        m_window = m_x.waitForWindow(title + " -Quillane 1.0.3");
        ASSERT_NE(m_window, 0u) << "qlplay showed no window";
    }
    bool started() const { return m_process.valid(); }
    // Asks the window to close (unless the game ended by itself) and waits for qlplay.
    ProcessResult close() {
        if (!m_process.valid()) return {};
        if (m_window) m_x.requestClose(m_window);
        return m_process.get();
    }
    // The game ends by itself: waits for qlplay without asking the window to close.
    ProcessResult waitForExit() { return m_process.get(); }
    // The window manager's close request (a game may ask first).
    void requestClose() { m_x.requestClose(m_window); }
    bool stillRunning() const {
        return m_process.valid() &&
               m_process.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        const ProcessResult r = runProcess(args, m_dir, {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string wid() const { return std::to_string(m_window); }
    void moveTo(int x, int y) {
        xdotool({"mousemove", "--window", wid(), std::to_string(x), std::to_string(y)});
    }
    void clickAt(int x, int y, int button = 1) {
        moveTo(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdotool({"click", std::to_string(button)});
    }
    void key(const std::string& name) {
        xdotool({"key", "--window", wid(), name});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    std::string log() const { return readFile(m_dir / "debug.txt"); }
    bool waitForLog(const std::string& what,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        return waitFor([&] { return log().find(what) != std::string::npos; }, timeout);
    }
    // The presented pixel as 0xRRGGBB.
    unsigned long pixel(int x, int y) { return m_x.pixel(m_window, x, y) & 0xFFFFFFu; }
    bool waitForPixel(int x, int y, unsigned long rgb) {
        return waitFor([&] { return pixel(x, y) == rgb; });
    }

    X11Probe& probe() { return m_x; }
    Window window() const { return m_window; }

private:
    fs::path m_dir;
    PrivateDisplay m_display;
    X11Probe m_x;
    std::future<ProcessResult> m_process;
    Window m_window = 0;
};

} // namespace qltest
