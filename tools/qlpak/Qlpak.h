#pragma once
// The parts of the qlpak tool: building packages from resource folders, listing and verifying them.
#include <string>
#include <vector>

namespace qlpak {

// The resource folders that ship as packages, in the engine's order.
const std::vector<std::string>& resourceFolders();

// Builds <gameDir>/<folder>.qlpak for each folder; false when any of them failed (the others are built).
bool buildPackages(const std::string& gameDir, const std::vector<std::string>& folders, bool quiet);
// The same, writing the packages into outDir.
bool buildPackagesInto(const std::string& gameDir, const std::string& outDir,
                       const std::vector<std::string>& folders, bool quiet);

// Prints every entry of a package: name, size, compressed size, method, encryption.
bool listPackage(const std::string& package);

// The names of a package's entries (names are not encrypted); empty when it cannot be opened.
std::vector<std::string> packageEntryNames(const std::string& package);

// Reads every entry back (decryption, decompression, CRC); prints each problem. True when all are sound.
bool verifyPackage(const std::string& package, bool quiet);

// Progress on a terminal: one line rewritten in place; nothing when standard error is not a terminal.
class Progress {
public:
    explicit Progress(bool enabled);
    void show(const std::string& text);
    void done();

private:
    bool m_enabled;
    size_t m_lastWidth = 0;
};

} // namespace qlpak
