#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "StderrCapture.h"
#include "TestSupport.h"
#include "platform/MessageBox.h"

using namespace qle;

TEST(MessageBox, HeadlessModeWritesToStandardError) {
    const struct {
        const char* msgbox;
        const char* display;
    } cases[] = {{"stderr", ":0"}, {nullptr, nullptr}, {nullptr, ""}};
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    for (const auto& c : cases) {
        c.msgbox ? setenv("QUILLANE_MSGBOX", c.msgbox, 1) : unsetenv("QUILLANE_MSGBOX");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        ASSERT_TRUE(platform::messageBoxIsHeadless());
        std::vector<std::wstring> seen;
        platform::setMessageBoxSink(
            [&](const std::wstring& text, const std::wstring&) { seen.push_back(text); });
        qltest::StderrCapture err;
        platform::showMessageBox(L"[Quillane] ERROR. grün\nscript: (a.txt) lineno: 3");
        EXPECT_EQ(err.text(), "[MSGBOX] [Quillane] ERROR. grün\nscript: (a.txt) lineno: 3\n");
        EXPECT_EQ(seen, std::vector<std::wstring>{L"[Quillane] ERROR. grün\nscript: (a.txt) lineno: 3"});
        platform::setMessageBoxSink({});
    }
    if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

namespace {
// A connection held for the whole test: Xvfb resets itself when its last client leaves, and a box opened
// during such a reset would find no display.
struct DisplayConnection {
    Display* display = XOpenDisplay(nullptr);
    ~DisplayConnection() {
        if (display) XCloseDisplay(display);
    }
};

const std::string kXdotool = "/usr/bin/xdotool";

std::string runTool(const std::vector<std::string>& argv) {
    const auto result = qltest::runProcess(argv, std::filesystem::current_path(), {}, 10000);
    return result.exitCode == 0 ? result.out : std::string();
}

// Waits for the box (found by its title) to be mapped and returns its window id.
std::string waitForWindow(const std::string& title) {
    for (int i = 0; i < 100; ++i) {
        std::string id = runTool({kXdotool, "search", "--onlyvisible", "--name", "^" + title + "$"});
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

int shellValue(const std::string& shell, const std::string& key) {
    const size_t at = shell.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
}

// Waits up to timeoutMs for the child to exit; true when it exited normally with status 0.
bool exitedCleanly(pid_t child, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

} // namespace

// With a display the box is a real window that blocks its caller until the player closes it. The box runs
// in a child process so that a box that never closes cannot hang the test.
TEST(MessageBox, WindowBlocksUntilClosedByKeyOrButton) {
    unsetenv("QUILLANE_MSGBOX");
    // A display of its own: the clicks below must not land in another test's window.
    qltest::PrivateDisplay privateDisplay;
    DisplayConnection connection;
    if (!connection.display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_FALSE(platform::messageBoxIsHeadless());
    for (const std::string how : {"key", "click"}) {
        SCOPED_TRACE(how);
        const std::string title = "msgbox-test-" + how + "-" + std::to_string(getpid());
        qltest::StderrCapture err;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::showMessageBox(L"ERROR. line one\nline two, ünïcode 東京",
                                     std::wstring(title.begin(), title.end()));
            _exit(0);
        }
        const std::string id = waitForWindow(title);
        EXPECT_FALSE(id.empty()) << "the box never appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the box did not block";
        if (how == "key") {
            runTool({kXdotool, "key", "--window", id, "Return"});
        } else {
            const std::string shell = runTool({kXdotool, "getwindowgeometry", "--shell", id});
            const int width = shellValue(shell, "WIDTH"), height = shellValue(shell, "HEIGHT");
            EXPECT_GT(width, 0);
            // The OK button sits centred at the bottom of the box.
            runTool({kXdotool, "mousemove", "--window", id, std::to_string(width / 2),
                     std::to_string(height - 16 - 13), "click", "1"});
        }
        EXPECT_TRUE(exitedCleanly(child, 10000)) << "the box did not close";
        EXPECT_EQ(err.text().find("[MSGBOX]"), std::string::npos);
    }
}
