/*
 * Support code for the resource tests. GameFolder makes a temporary game folder the current
 * directory and sets logging up as during editing. Free functions build packages by running the
 * zip and 7z programs, read an entry's compression method back through libzip, and produce
 * deterministic test bytes. Package builders run in the directory they are given, so a relative
 * package name places the archive relative to that directory.
 */
#include "ResourceFixture.h"

#include <zip.h>

#include <gtest/gtest.h>

#include "resources/PackageArchive.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/DebugLog.h"
#include "support/LogContext.h"

namespace restest {

// m_dir and m_cwd are built before this body runs, so the folder is already the current directory.
// Clearing the prefix undoes any value an earlier test left behind.
GameFolder::GameFolder() {
    qle::GamePath::prefix.clear();
    // Log as during editing: messages are formatted, and errors do not open message boxes.
    qle::LogContext context;
    context.hasNovelState = [] { return true; };
    context.loggingEnabled = [] { return true; };
    context.gameMode = [] { return false; };
    qle::setLogContext(context);
}

// Packages are closed here in the body, before the members restore the old directory and remove
// the folder. The default LogContext is then put back.
GameFolder::~GameFolder() {
    qle::closeAllPackages();
    qle::setLogContext(qle::LogContext{});
}

std::string GameFolder::log() const {
    qle::DebugLog::flush();
    return qltest::readFile(qle::DebugLog::filePath());
}

void run(const fs::path& cwd, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const qltest::ProcessResult result = qltest::runProcess(argv, cwd, env);
    ASSERT_EQ(result.exitCode, 0) << argv[0] << " failed: " << result.out << result.err;
}

void zipPackage(const fs::path& game, const std::string& package, const std::vector<std::string>& paths,
                const std::vector<std::string>& options, const std::string& password) {
    // Example: zipPackage(game / "pack", "../Scripts.qlpak", {"Scripts"}) runs zip -q -r -P with
    // the password, then ../Scripts.qlpak and Scripts, inside pack. The entries therefore start
    // with Scripts/ and the archive lands in the game folder. Extra options go before the archive
    // name.
    std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-r", "-P", password};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(package);
    argv.insert(argv.end(), paths.begin(), paths.end());
    run(game, argv);
}

void lzmaPackage(const fs::path& game, const std::string& package, const std::vector<std::string>& paths,
                 const std::string& password) {
    std::vector<std::string> argv = {"/usr/bin/7z",    "a",        "-bd",           "-tzip",
                                     "-mem=ZipCrypto", "-mm=LZMA", "-p" + password, package};
    argv.insert(argv.end(), paths.begin(), paths.end());
    run(game, argv);
}

int entryMethod(const fs::path& package, const std::string& entry) {
    int error = 0;
    // Returns -1 when the archive cannot be opened or the entry is not found. zip_discard closes
    // the archive without writing anything.
    zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &error);
    if (!archive) return -1;
    zip_stat_t st;
    const int method = zip_stat(archive, entry.c_str(), 0, &st) == 0 ? st.comp_method : -1;
    zip_discard(archive);
    return method;
}

std::string patternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    // Each byte at an index divisible by 7 is the top 8 bits of a multiply-and-add state. The
    // other bytes are letters that advance every 13 bytes, so index 1 is 'a' and index 13 is 'b'.
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Mostly text-like with some noise, so every method actually compresses something.
        bytes[i] = (i % 7 == 0) ? static_cast<char>(state >> 24) : static_cast<char>('a' + (i / 13) % 26);
    }
    return bytes;
}

} // namespace restest
