// Building packages: every regular file below <game>/<Folder> becomes an entry named "<Folder>/<relative
// path>", deflated and encrypted with the package password (PackEntry.h: the same files give the same
// package bytes). The archive is written to a temporary file, read back completely and only then renamed over
// <Folder>.qlpak, so an existing package is replaced by a finished, verified build or not at all.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "PackEntry.h"
#include "Qlpak.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"

namespace qlpak {

namespace fs = std::filesystem;

namespace {

struct SourceFile {
    fs::path path;
    std::string entry;
    uintmax_t size = 0;
};

// Walks the folder recursively and keeps only regular files; each entry name uses generic_string,
// so separators are always '/', e.g. gameDir/Images/ui/button.png becomes "Images/ui/button.png".
// Any iteration or size error stops the walk and fails the whole folder.
bool collectFiles(const fs::path& gameDir, const std::string& folder, std::vector<SourceFile>& files) {
    std::error_code ec;
    fs::recursive_directory_iterator it(gameDir / folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        SourceFile file;
        file.path = it->path();
        file.entry = folder + "/" + it->path().lexically_relative(gameDir / folder).generic_string();
        file.size = it->file_size(ec);
        // A failed size query leaves the loop, and the ec check after it reports the error.
        if (ec) break;
        // An oversized file fails the folder before any archive is created, so an existing package
        // is left alone.
        if (file.size > qle::kMaxPackageEntrySize) {
            std::fprintf(stderr, "qlpak: %s is larger than 512 MiB, which the engine refuses to load\n",
                         file.path.c_str());
            return false;
        }
        files.push_back(std::move(file));
    }
    if (ec) {
        std::fprintf(stderr, "qlpak: cannot read %s: %s\n", (gameDir / folder).c_str(), ec.message().c_str());
        return false;
    }
    // Sorting by entry name makes the archive order independent of the file system's iteration
    // order, which the same-files-same-bytes rule needs.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.entry < b.entry; });
    return true;
}

// Handed to libzip as the progress callback's state. It lives on writeArchive's stack, which is
// long enough because libzip reports progress only during zip_close there.
struct CloseProgress {
    Progress* progress;
    std::string label;
};

// libzip passes a fraction from 0 to 1, shown truncated to a whole percent, e.g. 0.257 shows
// "Images.qlpak 25%".
void onProgress(zip_t*, double fraction, void* data) {
    auto* state = static_cast<CloseProgress*>(data);
    state->progress->show(state->label + " " + std::to_string(static_cast<int>(fraction * 100)) + "%");
}

// The source is freed here only when zip_file_add fails; once added, the archive owns it.
bool addEntry(zip_t* archive, const SourceFile& file, const std::string& password) {
    zip_source_t* source = encryptedEntrySource(archive, file.path.string(), file.entry, password, file.size);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, file.entry.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // The source hands over finished encrypted data: naming the method without a password tells libzip to
    // store it as it is.
    return zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, nullptr) ==
           0;
}

// A fresh name beside the target that no other build can be using.
std::string temporaryName(const fs::path& target) {
    // mkstemp replaces the X's and creates the file. Because the name sits in the target's folder,
    // the later rename stays on one file system.
    std::string name = target.string() + ".tmp-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    unlink(name.c_str()); // libzip must create the archive itself
    return name;
}

bool writeArchive(const std::string& tmp, const std::vector<SourceFile>& files, const std::string& label,
                  Progress& progress) {
    int error = 0;
    // ZIP_EXCL makes the open fail if anything created this name again after the unlink in
    // temporaryName.
    zip_t* archive = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        std::fprintf(stderr, "qlpak: cannot create %s\n", tmp.c_str());
        return false;
    }
    const std::string password = qle::packagePassword();
    // Entries are only registered here; libzip opens each source, which reads, deflates and
    // encrypts its file, during zip_close.
    for (const SourceFile& file : files) {
        if (!addEntry(archive, file, password)) {
            std::fprintf(stderr, "qlpak: cannot add %s: %s\n", file.path.c_str(), zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
    }
    CloseProgress state{&progress, label};
    // A precision of 0.01 asks for an update roughly every percent.
    zip_register_progress_callback_with_state(archive, 0.01, onProgress, nullptr, &state);
    // When zip_close fails the handle stays valid, so zip_discard still has to release it.
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "qlpak: writing %s failed: %s\n", label.c_str(), zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// Flushes the finished archive to disk before the rename, so the target name never points at data
// that is not yet written.
bool syncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Steps run in order: collect, choose a temporary name, write, verify, sync, rename. Any failure
// removes the temporary file and leaves an existing target as it was.
bool buildOne(const fs::path& gameDir, const std::string& folder, const fs::path& outDir, bool quiet) {
    std::vector<SourceFile> files;
    if (!collectFiles(gameDir, folder, files)) return false;
    const fs::path target = outDir / (folder + ".qlpak");
    const std::string label = folder + ".qlpak";
    const std::string tmp = temporaryName(target);
    if (tmp.empty()) {
        std::fprintf(stderr, "qlpak: cannot create a temporary file beside %s\n", target.c_str());
        return false;
    }
    // Shown only when not quiet and stderr is a terminal.
    Progress progress(!quiet);
    bool ok = writeArchive(tmp, files, label, progress);
    progress.done();
    // An empty folder gives no archive at all; the engine then simply finds nothing in the package.
    if (ok && files.empty()) {
        std::fprintf(stderr, "qlpak: %s is empty, no package written (an existing %s is left as it was)\n",
                     folder.c_str(), label.c_str());
        return true;
    }
    // Short-circuit order matters: the sync runs only after verification passes, and the rename
    // only after both.
    ok = ok && verifyPackage(tmp, true) && syncFile(tmp);
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "qlpak: cannot replace %s\n", target.c_str());
        ok = false;
    }
    if (!ok) {
        unlink(tmp.c_str());
        std::fprintf(stderr, "qlpak: %s not written\n", label.c_str());
        return false;
    }
    // Reports the sum of the original file sizes against the package size. If file_size fails, it
    // returns the all-ones value.
    uintmax_t total = 0;
    for (const SourceFile& file : files)
        total += file.size;
    std::error_code ec;
    std::printf("%s: %zu entries, %ju bytes -> %ju bytes\n", label.c_str(), files.size(), total,
                static_cast<uintmax_t>(fs::file_size(target, ec)));
    return true;
}

// Accepts a single path component only, e.g. "Images" but not "Images/ui", ".", or "..".
bool validFolderName(const std::string& folder) {
    if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos)
        return false;
    // These two are read by the engine only as loose folders.
    return folder != "Config" && folder != "SaveData";
}

} // namespace

// Built once on first call. When no folders are requested, this is the set that is packed, in this
// order.
const std::vector<std::string>& resourceFolders() {
    static const std::vector<std::string> folders = {"Fonts",  "Images", "Scripts",   "BGM",    "SFX",
                                                     "Voices", "Movies", "Particles", "Shaders"};
    return folders;
}

// Writes each package into the game folder itself.
bool buildPackages(const std::string& gameDir, const std::vector<std::string>& requested, bool quiet) {
    return buildPackagesInto(gameDir, gameDir, requested, quiet);
}

bool buildPackagesInto(const std::string& gameDir, const std::string& outDir,
                       const std::vector<std::string>& requested, bool quiet) {
    std::vector<std::string> folders;
    for (std::string folder : requested) {
        // Trims trailing slashes, so "Images//" becomes "Images". A lone "/" is kept and then
        // rejected by validFolderName.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // One bad requested folder fails the call before any package is built.
        if (!validFolderName(folder) || !fs::is_directory(fs::path(gameDir) / folder)) {
            std::fprintf(stderr, "qlpak: %s is not a resource folder of %s\n", folder.c_str(),
                         gameDir.c_str());
            return false;
        }
        folders.push_back(folder);
    }
    if (requested.empty())
        for (const std::string& folder : resourceFolders())
            if (fs::is_directory(fs::path(gameDir) / folder)) folders.push_back(folder);
    if (folders.empty()) {
        std::fprintf(stderr, "qlpak: no resource folders in %s\n", gameDir.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& folder : folders)
        ok = buildOne(gameDir, folder, outDir, quiet) && ok;
    return ok;
}

} // namespace qlpak
