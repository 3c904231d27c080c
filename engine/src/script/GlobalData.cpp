/*
 * Reads and writes global0.xml in the save folder. load reads from GamePath::readable's location,
 * while path and save use GamePath::writable's. Before save writes the whole document atomically,
 * it copies an existing file that does not parse to a .bad file, and it reports the result to the
 * write-trouble log. update runs load, the caller's change and save as one read-change-write under
 * the global-data lock.
 */
#include "script/GlobalData.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/InstanceLock.h"
#include "support/NHelper.h"
#include "support/WriteTrouble.h"

namespace qle::GlobalData {

namespace {
std::wstring relativePath(const std::wstring& saveFolder) {
    return saveFolder + L"global0.xml";
}
} // namespace

std::string path(const std::wstring& saveFolder) {
    return NHelper::ws2s(GamePath::writable(relativePath(saveFolder)));
}

bool load(pugi::xml_document& doc, const std::wstring& saveFolder) {
    std::string reason;
    const std::string file = NHelper::ws2s(GamePath::readable(relativePath(saveFolder)));
    const pugi::xml_parse_result result = loadXmlFile(doc, file, reason);
    // Only an I/O failure is logged. A parse error just returns false with the document emptied.
    if (result.status == pugi::status_io_error)
        NHelper::OutputDebugStringN(Severity::error, L"ERROR: [GlobalData] %s: %s \n",
                                    NHelper::s2ws(file).c_str(), NHelper::s2ws(reason).c_str());
    if (!result) doc.reset();
    return static_cast<bool>(result);
}

namespace {
// Keeps a copy of an existing file that does not parse before it is overwritten; false when that failed.
bool keepUnreadableFile(const std::string& file) {
    std::error_code ec;
    // If there is no file, or its existence cannot be checked, there is nothing to keep and the
    // save goes ahead.
    if (!std::filesystem::exists(file, ec)) return true;
    pugi::xml_document existing;
    std::string reason;
    if (loadXmlFile(existing, file, reason)) return true;
    // A path that is not a regular file is left alone and the save is refused, rather than written
    // over.
    if (reason == "not a regular file") {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[GlobalData] ERROR: %s is not a regular file: not replaced \n",
                                    NHelper::s2ws(file).c_str());
        return false;
    }
    // overwrite_existing keeps only the latest unreadable copy. A failed copy stops the save, so
    // the unreadable file is never replaced without a copy.
    std::filesystem::copy_file(file, file + ".bad", std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[GlobalData] ERROR: could not keep unreadable %s as .bad \n",
                                    NHelper::s2ws(file).c_str());
        return false;
    }
    NHelper::OutputDebugStringN(Severity::warning,
                                L"[GlobalData] WARNING: %s did not parse; kept as global0.xml.bad \n",
                                NHelper::s2ws(file).c_str());
    return true;
}
} // namespace

bool save(const pugi::xml_document& doc, const std::wstring& saveFolder) {
    const std::string file = path(saveFolder);
    if (!keepUnreadableFile(file)) return false;
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    if (writeFileAtomically(file, out.str())) {
        writetrouble::noteWritten();
        return true;
    }
    writetrouble::report(file, L"global variables and read lines not written", lastWriteError());
    return false;
}

bool update(const std::function<void(pugi::xml_document&)>& change, const std::wstring& saveFolder) {
    return InstanceLock::withGlobalDataLock([&] {
        pugi::xml_document doc;
        load(doc, saveFolder); // a missing file starts an empty document
        change(doc);
        return save(doc, saveFolder);
    });
}

} // namespace qle::GlobalData
