#pragma once
// qlplay's command line and its headless play mode for game authors (--autoplay).
#include <string>
#include <vector>

namespace qlplay {

struct Arguments {
    std::string gameDir;      // --game DIR; empty = the current directory
    bool autoplay = false;    // --autoplay
    std::string shotsDir;     // --shots DIR (absolute once parsed)
    double maxSeconds = 0;    // --max-seconds N; 0 = no limit
    bool strict = false;      // --strict: unknown commands, missing files and bookmarks fail the run
    std::vector<int> choose;  // --choose 2,1,1: the button picked at each choice (1-based), then the first
    bool check = false;       // --check: report script faults without playing
    bool json = false;        // --format json (with --check)
    bool commands = false;    // --commands: print the game's command vocabulary
    bool help = false;        // --help: print the usage
    bool version = false;     // --version: print the engine's version
    bool allowSecond = false; // --allow-second: play even while another copy plays the same game
    std::string newDir;       // --new DIR: write a starter game there
    std::string newTitle = "My Game"; // --title TITLE (with --new)
    int newWidth = 1280;              // --size WIDTHxHEIGHT (with --new)
    int newHeight = 720;
    std::string recordFile;      // --record FILE (absolute once parsed): keep the play's input in FILE
    std::string replayFile;      // --replay FILE (absolute once parsed): play FILE's input again
    bool replayMaxSpeed = false; // --speed max (with --replay); --speed 1: at the recorded pace
    std::string expectShotsDir;  // --expect-shots DIR (absolute once parsed): the frames each wait must show
};

// qlplay's exit codes, for players' scripts and CI.
enum ExitCode : int {
    kExitOk = 0,         // the story reached its end, or the player closed the game
    kExitError = 1,      // an ERROR was logged (autoplay, check), or the game could not start
    kExitUsage = 2,      // a malformed command line
    kExitTimeLimit = 3,  // --max-seconds passed before the end of the story
    kExitSecondCopy = 4, // another copy is playing the same game
    kExitNoDisplay = 5,  // no display, no usable visual, or the display was lost
    kExitDiverged = 6,   // --replay: the game did not do what the recording says (or the file is bad)
};

// The usage text printed by --help and after a malformed command line.
extern const char* const kUsage;

// Reads the options; words that are not options are ignored (desktop launchers may pass some). False (with a
// message on stderr) on a malformed or unknown option.
bool parseArguments(int argc, char** argv, Arguments& args);

// Drives frames until the game is over, the script has ended (nothing left to wait for) or the time limit
// passed; then prints the screenshots written and every error with its script and line. Returns the exit
// code: kExitOk, kExitError when an error was reported or the engine never started, kExitTimeLimit when the
// time limit passed first; a stop by signal (stopRequested) ends the run like a close, with kExitOk.
int runAutoplay(const Arguments& args, bool started);

// --check: prints every finding of the script check; 0 without errors, 1 otherwise.
int runCheck(const Arguments& args);
// --commands: prints the game's command words and their token counts.
int runCommandList();

} // namespace qlplay
