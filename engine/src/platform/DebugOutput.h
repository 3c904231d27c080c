#pragma once
// The debugger output: standard error on Linux, but only when asked for (QUILLANE_LOG=stderr), since
// debug.txt holds every line. The terminal output is for the few lines an author must see.
#include <string>

namespace qle::platform {
// True when QUILLANE_LOG is "stderr": every log line is mirrored to standard error.
bool debugOutputMirrored();
// Writes to standard error when mirrored; otherwise nothing.
void debugOutput(const std::string& utf8Text);
void debugOutput(const std::wstring& text);
// Always writes to standard error (errors with their script position, headless message boxes).
void terminalOutput(const std::string& utf8Text);
void terminalOutput(const std::wstring& text);
// While the audio device is tried on a worker, file descriptor 2 is a capture file for what the sound
// libraries print: the engine's own lines go to fd (a copy of the real standard error) instead; 2 again
// afterwards.
void setTerminalDescriptor(int fd);
} // namespace qle::platform
