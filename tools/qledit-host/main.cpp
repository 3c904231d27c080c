// qledit-host: embeds the engine in editor usage inside an X11 window of its own and takes commands on
// standard input, one per line, running engine frames while it waits for them. Uses only the engine's
// exported C interface and Xlib.
//
//   qledit-host [--game DIR] [--size WxH] [--at X,Y] [--script NAME]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Host.h"
#include "quillane/Engine.h"

namespace {

// The defaults for flags that are not given: an 800x600 window at the screen's top-left corner,
// running start.txt. An empty game keeps the current folder.
struct Options {
    std::string game;
    int width = 800;
    int height = 600;
    std::string script = "start.txt";
    int x = 0, y = 0; // where the host window goes on the screen
};

// Reads flags in pairs, each followed by its value. A flag it does not know, or an --at or --size
// value that does not scan as two integers, falls to the last branch and fails. An even argc means
// a flag is left without a value, and the final check rejects that, as it rejects a zero or
// negative size: "--size 0x600" scans but fails.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--game")
            options.game = argv[i + 1];
        else if (flag == "--script")
            options.script = argv[i + 1];
        else if (flag == "--at" && std::sscanf(argv[i + 1], "%d,%d", &options.x, &options.y) == 2)
            continue;
        else if (flag != "--size" || std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) != 2)
            return false;
    }
    return (argc % 2) == 1 && options.width > 0 && options.height > 0;
}

Window openHostWindow(Display* display, const Options& options) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), options.x, options.y,
                                              static_cast<unsigned>(options.width),
                                              static_cast<unsigned>(options.height), 0, 0, 0x202020);
    XStoreName(display, window, "qledit-host");
    XMapWindow(display, window);
    // Waits until the server has handled the creation and mapping, so the window exists before its
    // id is handed to the engine as a parent.
    XSync(display, False);
    return window;
}

// Reads complete lines from standard input without blocking; false once input has ended.
bool pollLines(std::string& pending, std::string& line) {
    // A line already buffered is handed out first, without touching standard input. The newline is
    // dropped.
    if (const size_t end = pending.find('\n'); end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return true;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Waits at most one millisecond, so a quiet controller never holds up a frame for long.
    if (poll(&input, 1, 1) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input or a read error is handed on as the command "quit".
    if (got <= 0) {
        line = "quit";
        return true;
    }
    // Bytes read now become a line only on the next call, one frame later.
    pending.append(buffer, static_cast<size_t>(got));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: qledit-host [--game DIR] [--size WxH] [--at X,Y] [--script NAME]\n";
        return 2;
    }
    // The folder is entered before anything else starts, so every relative path opened afterwards
    // is taken from the game folder.
    if (!options.game.empty() && chdir(options.game.c_str()) != 0) {
        std::cerr << "qledit-host: cannot enter " << options.game << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    Host host;
    host.display = XOpenDisplay(nullptr);
    if (!host.display) {
        std::cerr << "qledit-host: no X display (DISPLAY is not set or not reachable)\n";
        return 1;
    }
    host.window = openHostWindow(host.display, options);
    host.script = options.script;

    SetupBugTrapExceptionHandler();
    // Each byte of the name becomes one wide character.
    const std::wstring script(options.script.begin(), options.script.end());
    host.engine = CreateRenderWindow(nullptr, host.window, options.width, options.height, L"qledit-host",
                                     script.c_str(), L"", L"editor", 1);
    if (!host.engine) {
        std::cerr << "qledit-host: the engine could not create its window\n";
        return 1;
    }
    InitNovelSettings(nullptr, host.window, L"qledit-host", script.c_str(), L"", L"editor", 1);
    // std::endl flushes, so a controller reading through a pipe sees the host window's id and the
    // engine child window's id at once.
    std::cout << "ready " << host.window << " " << host.engine << std::endl;

    std::string pending, line;
    // Each pass runs at most one command, then one engine frame and one preview frame.
    while (!host.quit) {
        if (pollLines(pending, line)) runCommand(host, line);
        UpdateRenderWindow();
        updatePreview(host);
    }
    DestroyRenderWindow_ParticleSys();
    DestroyRenderWindow();
    // The host window is destroyed only after the engine's window, which is its child.
    XDestroyWindow(host.display, host.window);
    XCloseDisplay(host.display);
    return 0;
}
