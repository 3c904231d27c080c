// qlpak: turns a game's resource folders into the encrypted <Folder>.qlpak packages the engine reads.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
                     "\n"
                     "The password is the engine's package password: the build setting\n"
                     "QUILLANE_PACKAGE_PASSWORD, or the environment variable of the same name.\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string gameDir = ".";
    bool quiet = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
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
    if (i >= argc) {
        usage(stderr);
        return 2;
    }
    const std::string command = argv[i++];
    const std::vector<std::string> args(argv + i, argv + argc);
    if (command == "build") return qlpak::buildPackages(gameDir, args, quiet) ? 0 : 1;
    if (command == "list" && args.size() == 1) return qlpak::listPackage(args[0]) ? 0 : 1;
    if (command == "verify" && !args.empty()) {
        bool ok = true;
        for (const std::string& package : args)
            ok = qlpak::verifyPackage(package, quiet) && ok;
        return ok ? 0 : 1;
    }
    usage(stderr);
    return 2;
}
