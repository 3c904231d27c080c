// qlpak: turns a game's resource folders into the encrypted <Folder>.qlpak packages the engine reads.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "Dist.h"
#include "Qlpak.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to, "Usage:\n"
                     "  qlpak [--game DIR] [--quiet] build [FOLDER...]\n"
                     "      Packs each resource folder of the game (default: every one present) into\n"
                     "      <FOLDER>.qlpak in the game folder. Entries are named by their path relative to\n"
                     "      the game folder, deflated and encrypted with the package password.\n"
                     "  qlpak list PACKAGE\n"
                     "  qlpak [--quiet] verify PACKAGE...\n"
                     "      Reads every entry back; exit status 1 when any entry fails.\n"
                     "  qlpak dist --game DIR --out DIR [--name NAME] [--icon PNG]\n"
                     "      Makes the game ready for players: OUT/NAME/ with the launcher named NAME,\n"
                     "      the engine and every library it needs, Config/, the resource folders as\n"
                     "      packages, a desktop entry, an icon and a README, and the same folder as\n"
                     "      OUT/NAME-linux-x86_64.tar.gz (the same inputs give the same bytes). NAME is\n"
                     "      made from the game's title when not given; the icon from Images/title.png.\n"
                     "\n"
                     "The password is the engine's package password: the build setting\n"
                     "QUILLANE_PACKAGE_PASSWORD, or the environment variable of the same name.\n");
}

// The options of `qlpak dist`; false (after a message) on a malformed or missing one.
bool parseDist(const std::vector<std::string>& args, qlpak::DistOptions& options) {
    // Every dist option takes exactly one value, and a repeated option keeps its last value.
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& option = args[k];
        std::string* value = option == "--game"   ? &options.gameDir
                             : option == "--out"  ? &options.outDir
                             : option == "--name" ? &options.name
                             : option == "--icon" ? &options.icon
                                                  : nullptr;
        // An unknown option and a known option in last place with no value both fail. For example,
        // with ["--out", "x", "--name"], k = 2 gives k + 1 = 3 >= 3, so it reports "missing value
        // for --name".
        if (!value || k + 1 >= args.size()) {
            std::fprintf(stderr, "qlpak dist: %s %s\n", value ? "missing value for" : "unknown option",
                         option.c_str());
            return false;
        }
        *value = args[++k];
    }
    // Only --out is checked here. gameDir already holds the global --game value, or "." when none
    // was given.
    if (options.outDir.empty()) std::fprintf(stderr, "qlpak dist: --out DIR is required\n");
    return !options.outDir.empty();
}

} // namespace

int main(int argc, char** argv) {
    // ZIP entry times are written in local time: one zone for everybody keeps packages reproducible.
    setenv("TZ", "UTC0", 1);
    // tzset makes the new TZ value take effect in this process right away.
    tzset();
    std::string gameDir = ".";
    bool quiet = false;
    int i = 1;
    // Global options come before the command. The first argument not starting with '-' is taken as
    // the command, and the rest are left to it.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        // A trailing "--game" with no value falls through to the else branch and is reported as an
        // unknown option.
        if (option == "--game" && i + 1 < argc) {
            gameDir = argv[++i];
        } else if (option == "--quiet" || option == "-q") {
            quiet = true;
        } else if (option == "--help" || option == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "qlpak: unknown option %s\n", option.c_str());
            usage(stderr);
            return 2;
        }
    }
    // With no command there is nothing to run, so this is a usage error.
    if (i >= argc) {
        usage(stderr);
        return 2;
    }
    const std::string command = argv[i++];
    // The arguments after the command, which become folders for build, one package for list,
    // packages for verify, or options for dist.
    const std::vector<std::string> args(argv + i, argv + argc);
    if (command == "dist") {
        qlpak::DistOptions options;
        options.gameDir = gameDir;
        options.quiet = quiet;
        if (!parseDist(args, options)) {
            usage(stderr);
            return 2;
        }
        return qlpak::runDist(options);
    }
    // Exit codes: 0 on success, 1 when the work failed, 2 for a command-line mistake.
    if (command == "build") return qlpak::buildPackages(gameDir, args, quiet) ? 0 : 1;
    // list accepts exactly one package; any other count falls through to usage.
    if (command == "list" && args.size() == 1) return qlpak::listPackage(args[0]) ? 0 : 1;
    if (command == "verify" && !args.empty()) {
        bool ok = true;
        for (const std::string& package : args)
            ok = qlpak::verifyPackage(package, quiet) && ok;
        return ok ? 0 : 1;
    }
    // An unknown command, or list or verify with the wrong number of arguments, ends here.
    usage(stderr);
    return 2;
}
