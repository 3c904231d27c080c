// A package (.qlpak): the ZIP structure, the encryption header and password check, the stored, deflate and
// LZMA streams. Every entry is listed and read with the game's password, and a script is read through the
// package path as a game without loose files reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "resources/NStream.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qlfuzz::gameDir();
    qlfuzz::writeGameFile("Fuzz.qlpak", qlfuzz::bytes(data, size));
    const std::string package = (qlfuzz::gameDir() / "Fuzz.qlpak").string();
    std::vector<std::string> names;
    if (qle::listPackageEntries(package, names)) {
        const std::string password = qle::packagePassword();
        for (size_t i = 0; i < names.size() && i < 32; ++i) {
            std::string out;
            qle::readPackageEntry(package, names[i], password, out);
        }
    }
    // The same package as a game folder's (no loose Fuzz/ folder exists): a script read from it.
    std::wstring text;
    qle::NStream::ReadTxtFile("Fuzz/start.txt", text);
    qle::closeAllPackages();
    return 0;
}
