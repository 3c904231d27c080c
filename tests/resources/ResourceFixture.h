#pragma once
// A temporary game folder as the current directory, with the debug log readable, and helpers that build
// real packages with the zip and 7z programs and with qlpak.
#include <string>
#include <vector>

#include "TestSupport.h"

namespace restest {

namespace fs = std::filesystem;

// The built-in package password (the environment may override it; tests that do so say so).
inline const std::string kPassword = QUILLANE_DEFAULT_PACKAGE_PASSWORD;

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    const fs::path& path() const { return m_dir.path(); }
    fs::path operator/(const std::string& rel) const { return m_dir / rel; }

    void write(const std::string& rel, const std::string& content) const {
        qltest::writeFile(m_dir / rel, content);
    }
    // Everything logged so far (waits for the log writer).
    std::string log() const;

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd{m_dir.path()};
};

// Runs a program from /usr/bin in `cwd`; fails the test when it does not exit with 0.
void run(const fs::path& cwd, const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// `zip -r -P password <package> <paths...>` with extra zip options such as "-0" or "-Z", "bzip2".
void zipPackage(const fs::path& game, const std::string& package, const std::vector<std::string>& paths,
                const std::vector<std::string>& options = {}, const std::string& password = kPassword);
// 7z with ZipCrypto and LZMA.
void lzmaPackage(const fs::path& game, const std::string& package, const std::vector<std::string>& paths,
                 const std::string& password = kPassword);

// The compression method libzip reports for an entry (ZIP_CM_*), -1 when absent.
int entryMethod(const fs::path& package, const std::string& entry);

// Deterministic bytes that do not compress to nothing.
std::string patternBytes(size_t size, unsigned seed = 1);

} // namespace restest
