#pragma once
// The host's state: its X11 window, the script it edits and the line its cursor stands on.
#include <X11/Xlib.h>

#include <string>

struct Host {
    Display* display = nullptr;
    Window window = 0;         // the host's top-level window, parent of the engine's
    unsigned long engine = 0;  // the engine's child window
    unsigned long preview = 0; // the particle preview's child window, 0 when closed
    std::string script;        // file name under Scripts/
    std::wstring text;         // the script text last pushed to the engine
    int line = 1;
    bool quit = false;
};

// Runs one command line; writes its answer line(s) to standard output. False for an unknown command.
bool runCommand(Host& host, const std::string& line);
// One frame of the particle preview when it is open.
void updatePreview(Host& host);
