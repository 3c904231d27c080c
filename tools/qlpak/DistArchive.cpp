// The download: GNU tar writes the folder with its entries sorted by name, one fixed time and owner root,
// and zlib compresses it with a gzip header that holds no time or file name; so the same folder always
// gives the same bytes. The archive is written beside its final name and renamed into place.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "Dist.h"
#include "PackEntry.h"
#include "Process.h"

namespace qlpak {

namespace {

bool compress(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    gzFile out = gzopen(to.c_str(), "wb6");
    if (!in || !out) {
        if (out) gzclose(out);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<unsigned>(in.gcount());
        if (n > 0 && gzwrite(out, buffer.data(), n) != static_cast<int>(n)) ok = false;
    }
    ok = ok && in.eof();
    return gzclose(out) == Z_OK && ok;
}

} // namespace

bool writeTarGz(const fs::path& parent, const std::string& folder, const fs::path& archive) {
    const fs::path tar = archive.string() + ".tar-tmp";
    const fs::path gz = archive.string() + ".gz-tmp";
    const int rc = runProgram({"tar", "--create", "--file", tar.string(), "--directory", parent.string(),
                               "--sort=name", "--format=gnu", "--mtime=@" + std::to_string(fixedFileTime()),
                               "--owner=0", "--group=0", "--numeric-owner", "--", folder})
                       .exitCode;
    bool ok = rc == 0 && compress(tar, gz);
    std::error_code ec;
    fs::remove(tar, ec);
    if (ok) {
        const int fd = open(gz.c_str(), O_RDONLY);
        ok = fd >= 0 && fsync(fd) == 0;
        if (fd >= 0) close(fd);
    }
    if (ok) fs::rename(gz, archive, ec);
    if (!ok || ec) {
        fs::remove(gz, ec);
        std::fprintf(stderr, "qlpak: cannot write %s\n", archive.c_str());
        return false;
    }
    return true;
}

} // namespace qlpak
