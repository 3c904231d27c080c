#include "resources/PackageArchive.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "platform/Plugin.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

namespace qle {

namespace {

constexpr const char* kPluginName = "libQuillanePackageReader.so";

std::once_flag g_once;
std::atomic<PackageReader*> g_reader{nullptr}; // set once the plug-in is loaded
std::string g_failure;                         // why it could not be, written once under g_once

// The reader, loading the plug-in the first time; nullptr (g_failure set) when it cannot be loaded.
PackageReader* loadReader() {
    std::call_once(g_once, [] {
        std::string failure;
        auto get = reinterpret_cast<GetPackageReaderFn>(
            platform::openPlugin(kPluginName, kGetPackageReaderSymbol, failure));
        PackageReader* reader = get ? get() : nullptr;
        g_reader.store(reader);
        if (reader) return;
        g_failure = "the package reader plug-in " + (get ? std::string("gave no reader") : failure);
        // Whole text, not a format: the first package may be read before the log expands formats.
        DebugLog::logText(Severity::error, L"ERROR. (Package) " + NHelper::s2ws(g_failure) + L" \n");
    });
    return g_reader.load();
}

// Before the plug-in is loaded, a package file is looked for first: a game without packages never loads
// it. Once it is loaded it looks for the file itself (it compares the file with the one it has open).
// missing: no package file (and no plug-in yet). Otherwise nullptr means the plug-in cannot be loaded, and
// this thread has passed the one loading attempt, so g_failure may be read.
PackageReader* readerFor(const std::string& packageFile, bool& missing) {
    missing = false;
    if (PackageReader* reader = g_reader.load()) return reader;
    struct stat st {};
    missing = stat(packageFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode);
    return missing ? nullptr : loadReader();
}

} // namespace

EntryResult readPackageEntry(const std::string& packageFile, const std::string& entryName,
                             const std::string& password, std::string& out) {
    bool missing = false;
    PackageReader* reader = readerFor(packageFile, missing);
    if (missing) return {EntryStatus::NoPackage, {}};
    if (!reader) return {EntryStatus::NoReader, g_failure};
    return reader->read(packageFile, entryName, password, out);
}

bool listPackageEntries(const std::string& packageFile, std::vector<std::string>& out) {
    bool missing = false;
    PackageReader* reader = readerFor(packageFile, missing);
    return reader && reader->list(packageFile, out);
}

void closeAllPackages() {
    // Nothing is open when the plug-in was never needed; it is not loaded just to close nothing.
    if (PackageReader* reader = g_reader.load()) reader->closeAll();
}

const char* entryStatusText(EntryStatus status) {
    switch (status) {
    case EntryStatus::Ok:
        return "ok";
    case EntryStatus::NoPackage:
        return "package not found";
    case EntryStatus::BadPackage:
        return "package damaged";
    case EntryStatus::NoEntry:
        return "entry not found";
    case EntryStatus::NoReader:
        return "entry cannot be opened";
    case EntryStatus::ReadFailed:
        return "entry damaged or wrong password";
    case EntryStatus::TooLarge:
        return "entry too large";
    }
    return "unknown";
}

} // namespace qle
