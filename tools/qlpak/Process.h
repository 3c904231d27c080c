#pragma once
// Running the system tools qlpak dist relies on (patchelf, strip, tar, ldconfig): the arguments go to the
// program as they are, never through a shell, so paths with spaces or quotes need no care.
#include <string>
#include <vector>

namespace qlpak {

struct ProcessOutput {
    int exitCode = -1; // -1 when the program could not be started or did not exit normally
    std::string out;   // its standard output (standard error goes to ours)
};

// Runs argv[0] (looked up in PATH) and waits for it.
ProcessOutput runProgram(const std::vector<std::string>& argv);

// Runs argv[0], writing its standard output into the file descriptor outFd; its exit code, or -1.
int runProgramTo(const std::vector<std::string>& argv, int outFd);

} // namespace qlpak
