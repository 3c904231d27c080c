/*
 * Turns qlplay's command line into an Arguments record and runs three of its modes: autoplay, the
 * script check and the command list. runAutoplay hands the --choose list to the engine, then
 * alternates UpdateRenderWindow and UpdateAutoplay until the game is over, the script ends, the
 * time limit passes or a signal asks to stop. It reads the shot count and the error text before
 * DestroyRenderWindow, then prints them. runCheck and runCommandList pass printLine-style
 * callbacks to engine listing functions. Every wide string from the engine goes through narrow to
 * reach the terminal as UTF-8.
 */
#include "Autoplay.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "Signals.h"
#include "StarterGame.h"
#include "quillane/Engine.h"

namespace qlplay {

namespace {
// Accepts only a number that fills the whole text and lies in (0, 1e7): "1.5" gives 1.5, while
// "10s", "0" and "" are refused. The upper bound keeps the millisecond count runAutoplay derives
// far inside long long.
bool readSeconds(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out > 0 && out < 1e7;
}

// UTF-8 for the terminal, whatever the locale.
std::string narrow(const std::wstring& text) {
    // Picks the UTF-8 length from the code point's range and spreads its bits over lead and
    // continuation bytes. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
    // 0xA9.
    std::string out;
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
// "2,1,1": positive whole numbers separated by commas.
bool readChoices(const char* text, std::vector<int>& out) {
    // Each pass reads one decimal number with strtol and then needs either the end of the text or
    // a comma. "2,1,1" gives {2,1,1}, while "2,,1", "2," and "0" fail because strtol reads nothing
    // or the value is outside 1..1000. On failure, out keeps the numbers read before the bad one.
    out.clear();
    const char* p = text;
    while (true) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 1 || v > 1000) return false;
        out.push_back(static_cast<int>(v));
        if (*end == '\0') return true;
        if (*end != ',') return false;
        p = end + 1;
    }
}
} // namespace

const char* const kUsage =
    "usage: qlplay [--game DIR] [--allow-second]\n"
    "       qlplay [--game DIR] --autoplay [--strict] [--shots DIR] [--max-seconds N] [--choose 2,1,...]\n"
    "       qlplay [--game DIR] --check [--format json|text]\n"
    "       qlplay [--game DIR] --commands\n"
    "       qlplay [--game DIR] --record FILE [--shots DIR]\n"
    "       qlplay [--game DIR] --replay FILE [--speed 1|max] [--shots DIR] [--expect-shots DIR]\n"
    "       qlplay --new DIR [--title TITLE] [--size 1280x720]   (writes a starter game)\n"
    "       qlplay --help | --version\n"
    "exit codes: 0 the story ended or the player closed the game (--new: the game was made), 1 an error was\n"
    "            logged (--new: could not write), 2 usage error (--new: the folder is not empty),\n"
    "            3 the time limit passed, 4 another copy is playing this game, 5 no display,\n"
    "            6 a replay diverged from its recording or could not read it\n";

// Options that take a value check hasValue first and consume the next word with ++i. A repeated
// option overwrites the earlier value, so the last one wins.
bool parseArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--format") == 0) {
            if (!hasValue ||
                (std::strcmp(argv[i + 1], "json") != 0 && std::strcmp(argv[i + 1], "text") != 0)) {
                std::fputs("qlplay: --format needs 'json' or 'text'\n", stderr);
                return false;
            }
            args.json = std::strcmp(argv[++i], "json") == 0;
        } else if (std::strcmp(argv[i], "--choose") == 0) {
            if (!hasValue || !readChoices(argv[i + 1], args.choose)) {
                std::fputs("qlplay: --choose needs choice numbers such as 2,1,1 (1 is the first button)\n",
                           stderr);
                return false;
            }
            ++i;
        } else if (std::strcmp(argv[i], "--size") == 0) {
            if (!hasValue || !readGameSize(argv[i + 1], args.newWidth, args.newHeight)) {
                std::fputs("qlplay: --size needs WIDTHxHEIGHT, such as 1280x720 (320x240 up to 3840x2160, or "
                           "2160x3840 upright)\n",
                           stderr);
                return false;
            }
            ++i;
        } else if (std::strcmp(argv[i], "--new") == 0 || std::strcmp(argv[i], "--title") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "qlplay: %s needs a value\n%s", argv[i], kUsage);
                return false;
            }
            (argv[i][2] == 'n' ? args.newDir : args.newTitle) = argv[i + 1];
            ++i;
        } else if (std::strcmp(argv[i], "--speed") == 0) {
            if (!hasValue || (std::strcmp(argv[i + 1], "1") != 0 && std::strcmp(argv[i + 1], "max") != 0)) {
                std::fputs("qlplay: --speed needs '1' (the recorded pace) or 'max'\n", stderr);
                return false;
            }
            args.replayMaxSpeed = std::strcmp(argv[++i], "max") == 0;
        } else if (std::strcmp(argv[i], "--record") == 0 || std::strcmp(argv[i], "--replay") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "qlplay: %s needs a file\n%s", argv[i], kUsage);
                return false;
            }
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(argv[i + 1], ec);
            (argv[i][4] == 'c' ? args.recordFile : args.replayFile) = ec ? argv[i + 1] : absolute.string();
            ++i;
        } else if (std::strcmp(argv[i], "--game") == 0 || std::strcmp(argv[i], "--shots") == 0 ||
                   std::strcmp(argv[i], "--expect-shots") == 0 ||
                   std::strcmp(argv[i], "--max-seconds") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "qlplay: %s needs a value\n%s", argv[i], kUsage);
                return false;
            }
            const char* value = argv[++i];
            // After ++i, argv[i - 1] is the option name and value is its word.
            if (std::strcmp(argv[i - 1], "--game") == 0) {
                args.gameDir = value;
            } else if (std::strcmp(argv[i - 1], "--shots") == 0 ||
                       std::strcmp(argv[i - 1], "--expect-shots") == 0) {
                std::error_code ec;
                const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
                (argv[i - 1][2] == 's' ? args.shotsDir : args.expectShotsDir) =
                    ec ? value : absolute.string();
            } else if (!readSeconds(value, args.maxSeconds)) {
                std::fprintf(stderr, "qlplay: --max-seconds needs a positive number, not '%s'\n", value);
                return false;
            }
        } else if (std::strcmp(argv[i], "--autoplay") == 0) {
            args.autoplay = true;
        } else if (std::strcmp(argv[i], "--strict") == 0) {
            args.strict = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            args.check = true;
        } else if (std::strcmp(argv[i], "--commands") == 0) {
            args.commands = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            args.help = true;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            args.version = true;
        } else if (std::strcmp(argv[i], "--allow-second") == 0) {
            args.allowSecond = true;
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            // A mistyped option would otherwise start the game as if nothing had been asked.
            std::fprintf(stderr, "qlplay: unknown option %s\n%s", argv[i], kUsage);
            return false;
        } else {
            // "qlplay mygame" would otherwise play the game of the current folder.
            std::fprintf(stderr, "qlplay: unexpected argument %s (the game folder is given with --game)\n%s",
                         argv[i], kUsage);
            return false;
        }
    }
    // Autoplay reads and chooses by itself, beside the events a recording keeps: such a recording would
    // not replay, so the pair is refused.
    if (args.autoplay && (!args.recordFile.empty() || !args.replayFile.empty())) {
        std::fputs("qlplay: --autoplay cannot be combined with --record or --replay (record a play by hand, "
                   "or keep autoplay's --shots)\n",
                   stderr);
        return false;
    }
    return true;
}

namespace {
// One line per choice autoplay took, with the caption of the button it clicked.
void printChoices() {
    // The engine fills a fixed buffer of 16384 wide characters, and a return of 0 means there is
    // nothing to print. The text is split at each '\n', so "a\nb" prints two lines and a trailing
    // newline adds no empty line.
    std::vector<wchar_t> text(16384);
    if (fillAutoplayChoices(text.data(), static_cast<int>(text.size())) == 0) return;
    std::wstring all(text.data());
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find(L'\n', start);
        std::printf("qlplay: %s\n", narrow(all.substr(start, end - start)).c_str());
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
}
} // namespace

int runAutoplay(const Arguments& args, bool started) {
    using Clock = std::chrono::steady_clock;
    // The deadline is computed even with no limit, but it is only tested when maxSeconds > 0. For
    // example, 2.5 seconds gives 2500 ms.
    const Clock::time_point end =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(args.maxSeconds * 1000.0));
    const char* how = "the game ended";
    bool timeLimit = false;
    // The choices reach the engine before the first frame, so the first choice already uses them.
    setAutoplayChoices(args.choose.data(), static_cast<int>(args.choose.size()));
    while (!getGameOver()) {
        UpdateRenderWindow();
        // The end of the script is tested before the time limit, so a run that ends in the same
        // pass as the deadline counts as ended. The 1 ms sleep keeps the loop from spinning.
        if (UpdateAutoplay()) {
            how = "the script reached its end";
            break;
        }
        if (args.maxSeconds > 0 && Clock::now() >= end) {
            how = "the time limit passed";
            timeLimit = true;
            break;
        }
        if (stopRequested()) {
            how = "stopped by a signal";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The shot count and the errors are read while the render window still exists, that is, before
    // DestroyRenderWindow.
    const int shots = getAutoplayShotCount();
    std::vector<wchar_t> errors(16384);
    const int errorCount = fillAutoplayErrors(errors.data(), static_cast<int>(errors.size()));
    DestroyRenderWindow();

    std::printf("qlplay: autoplay finished: %s\n", how);
    printChoices();
    if (!args.shotsDir.empty()) {
        std::printf("qlplay: %d screenshot(s) in %s\n", shots, args.shotsDir.c_str());
        // Shots are numbered from 1 with four digits, for example shot-0001.png.
        for (int i = 1; i <= shots; ++i)
            std::printf("  %s/shot-%04d.png\n", args.shotsDir.c_str(), i);
    }
    // Logged errors decide the exit code before the start and time checks, so a run with errors
    // returns 1 even when the time ran out. A stop by signal falls through to kExitOk.
    if (errorCount > 0) {
        std::fprintf(stderr, "qlplay: %d error(s) during play:\n%s", errorCount,
                     narrow(errors.data()).c_str());
        return kExitError;
    }
    if (!started) return kExitError;
    // A game stuck in a loop, or one that never reaches its end, must not pass a CI run.
    return timeLimit ? kExitTimeLimit : kExitOk;
}

namespace {
void printLine(const wchar_t* line, void*) {
    std::printf("%s\n", narrow(line).c_str());
}
// On standard error, beside the summary: standard output holds the findings only.
void printDecoderLine(const wchar_t* line, void*) {
    std::fprintf(stderr, "qlplay: %s\n", narrow(line).c_str());
}
} // namespace

int runCheck(const Arguments& args) {
    // A negative count means the check could not run at all, and it maps to kExitError.
    const int errors = checkGameScripts(args.json ? 1 : 0, &printLine, nullptr);
    // Flushing here pushes the findings out before the lines written to standard error.
    std::fflush(stdout);
    if (errors < 0) return kExitError;
    // In JSON mode the decoder list and the summary line are left out entirely.
    if (!args.json) {
        listGameDecoders(&printDecoderLine, nullptr);
        std::fprintf(stderr, "qlplay: check finished: %d error(s)\n", errors);
    }
    return errors == 0 ? kExitOk : kExitError;
}

int runCommandList() {
    // Always returns 0, whatever the engine lists.
    listGameCommands(&printLine, nullptr);
    return 0;
}

} // namespace qlplay
