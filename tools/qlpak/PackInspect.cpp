// Listing and verifying packages. Verification reads every entry through the engine's own reader, so a
// package that verifies is one the engine can load.
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <string>

#include "Qlpak.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"

namespace qlpak {

namespace {

// Labels compression methods for the listing; any method not named here shows as "other".
const char* methodName(zip_int32_t method) {
    switch (method) {
    case ZIP_CM_STORE:
        return "stored";
    case ZIP_CM_DEFLATE:
        return "deflate";
    case ZIP_CM_BZIP2:
        return "bzip2";
    case ZIP_CM_LZMA:
        return "lzma";
    default:
        return "other";
    }
}

// ZIP_CHECKCONS asks libzip for extra consistency checks on open. On failure the numeric error is
// turned into text, and null is returned.
zip_t* openArchive(const std::string& package) {
    int error = 0;
    zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::fprintf(stderr, "qlpak: cannot open %s: %s\n", package.c_str(), zip_error_strerror(&ze));
        zip_error_fini(&ze);
    }
    return archive;
}

// Names ending in '/' are folder entries, which have no content to read.
bool isDirectoryEntry(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

} // namespace

// Requires a terminal on stderr, so redirected output never fills with carriage-return lines.
Progress::Progress(bool enabled) : m_enabled(enabled && isatty(STDERR_FILENO)) {}

void Progress::show(const std::string& text) {
    if (!m_enabled) return;
    // Longer text keeps its tail: "..." plus the last 75 characters makes 78.
    std::string line = text.size() > 78 ? "..." + text.substr(text.size() - 75) : text;
    const size_t width = line.size();
    // Pads with spaces to cover a longer previous line, e.g. a 40-wide line followed by a 30-wide
    // one adds 10 spaces.
    if (width < m_lastWidth) line.append(m_lastWidth - width, ' ');
    // Stores the unpadded width, which is what the next call must cover.
    m_lastWidth = width;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

void Progress::done() {
    // Blanks the line and returns the cursor to column 0; does nothing when nothing was shown.
    if (!m_enabled || m_lastWidth == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(m_lastWidth, ' ').c_str());
    std::fflush(stderr);
    m_lastWidth = 0;
}

// Prints size, compressed size, method, encryption and name for each entry. Entries whose stat
// fails are skipped without notice.
bool listPackage(const std::string& package) {
    zip_t* archive = openArchive(package);
    if (!archive) return false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        std::printf("%12ju %12ju  %-7s %-9s %s\n", static_cast<uintmax_t>(st.size),
                    static_cast<uintmax_t>(st.comp_size), methodName(st.comp_method),
                    st.encryption_method == ZIP_EM_NONE ? "plain" : "encrypted", st.name);
    }
    zip_discard(archive);
    return true;
}

// Opens without consistency checks and prints nothing. A missing or unreadable package simply
// gives an empty list, so callers may pass paths that need not exist.
std::vector<std::string> packageEntryNames(const std::string& package) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &error);
    if (!archive) return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)) names.push_back(name);
    zip_discard(archive);
    return names;
}

// Reads every non-folder entry with the package password through qle::readPackageEntry. An entry
// fails if the reader reports anything but Ok, or if it is stored unencrypted. All failures are
// counted; checking does not stop at the first.
bool verifyPackage(const std::string& package, bool quiet) {
    zip_t* archive = openArchive(package);
    if (!archive) return false;
    const std::string password = qle::packagePassword();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    Progress progress(!quiet);
    int failures = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // Entries whose stat fails are skipped and not counted as failures.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
        const std::string name = st.name;
        if (isDirectoryEntry(name)) continue;
        // The position counts all entries, folder entries included.
        progress.show("verify " + std::to_string(i + 1) + "/" + std::to_string(count) + " " + name);
        std::string content;
        const qle::EntryResult result = qle::readPackageEntry(package, name, password, content);
        std::string problem;
        if (result.status != qle::EntryStatus::Ok)
            problem = std::string(qle::entryStatusText(result.status)) + ": " + result.reason;
        else if (st.encryption_method == ZIP_EM_NONE)
            problem = "not encrypted";
        if (!problem.empty()) {
            // Clears the progress line first, so the error message starts on a clean line.
            progress.done();
            std::fprintf(stderr, "qlpak: %s: %s: %s\n", package.c_str(), name.c_str(), problem.c_str());
            ++failures;
        }
    }
    progress.done();
    zip_discard(archive);
    qle::closeAllPackages();
    // Prints the summary only when not quiet or when something failed. buildOne verifies quietly,
    // so a clean build prints just its own line.
    if (!quiet || failures)
        std::printf("%s: %lld entries, %d failed\n", package.c_str(), static_cast<long long>(count),
                    failures);
    return failures == 0;
}

} // namespace qlpak
