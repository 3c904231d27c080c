#pragma once
// qlplay's command line and its headless play mode for game authors (--autoplay).
#include <string>
#include <vector>

namespace qlplay {

struct Arguments {
    std::string gameDir;     // --game DIR; empty = the current directory
    bool autoplay = false;   // --autoplay
    std::string shotsDir;    // --shots DIR (absolute once parsed)
    double maxSeconds = 0;   // --max-seconds N; 0 = no limit
    bool strict = false;     // --strict: unknown commands, missing files and bookmarks fail the run
    std::vector<int> choose; // --choose 2,1,1: the button picked at each choice (1-based), then the first
    bool check = false;      // --check: report script faults without playing
    bool json = false;       // --format json (with --check)
    bool commands = false;   // --commands: print the game's command vocabulary
};

// Reads the options; unknown arguments are ignored. False (with a message on stderr) on a malformed one.
bool parseArguments(int argc, char** argv, Arguments& args);

// Drives frames until the game is over, the script has ended (nothing left to wait for) or the time limit
// passed; then prints the screenshots written and every error with its script and line. Returns the exit
// code: 0, or 1 when an error was reported or the engine never started.
int runAutoplay(const Arguments& args, bool started);

// --check: prints every finding of the script check; 0 without errors, 1 otherwise.
int runCheck(const Arguments& args);
// --commands: prints the game's command words and their token counts.
int runCommandList();

} // namespace qlplay
