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

struct Plugin {
    PackageReader* reader = nullptr;
    std::string failure;
};

std::once_flag g_once;
Plugin g_plugin;                               // written once, under g_once
std::atomic<PackageReader*> g_loaded{nullptr}; // the reader, once loaded: closeAllPackages reads it

Plugin& plugin() {
    std::call_once(g_once, [] {
        std::string failure;
        auto get = reinterpret_cast<GetPackageReaderFn>(
            platform::openPlugin(kPluginName, kGetPackageReaderSymbol, failure));
        g_plugin.reader = get ? get() : nullptr;
        g_loaded.store(g_plugin.reader);
        if (!g_plugin.reader) {
            g_plugin.failure =
                "the package reader plug-in " + (get ? std::string("gave no reader") : failure);
            // Whole text, not a format: the first package may be read before the log expands formats.
            DebugLog::logText(L"ERROR. (Package) " + NHelper::s2ws(g_plugin.failure) + L" \n");
        }
    });
    return g_plugin;
}

// A package file is looked for before the plug-in is loaded: a game without packages never loads it.
bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

EntryResult readPackageEntry(const std::string& packageFile, const std::string& entryName,
                             const std::string& password, std::string& out) {
    if (!isFile(packageFile)) return {EntryStatus::NoPackage, {}};
    Plugin& p = plugin();
    if (!p.reader) return {EntryStatus::NoReader, p.failure};
    return p.reader->read(packageFile, entryName, password, out);
}

bool listPackageEntries(const std::string& packageFile, std::vector<std::string>& out) {
    if (!isFile(packageFile)) return false;
    Plugin& p = plugin();
    return p.reader && p.reader->list(packageFile, out);
}

void closeAllPackages() {
    // Nothing is open when the plug-in was never needed; it is not loaded just to close nothing.
    if (PackageReader* reader = g_loaded.load()) reader->closeAll();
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
