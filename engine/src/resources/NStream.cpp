#include "resources/NStream.h"

#include <cstring>

#include <chrono>
#include <fstream>
#include <istream>
#include <sstream>
#include <streambuf>

#include "resources/PackageArchive.h"
#include "resources/PackagePassword.h"
#include "resources/PackagePath.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// A read-only stream buffer over bytes the stream owns, so the entry is never copied a second time.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::string& bytes) {
        char* begin = bytes.data();
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        const off_type size = egptr() - eback();
        off_type base = 0;
        if (dir == std::ios_base::cur) base = gptr() - eback();
        if (dir == std::ios_base::end) base = size;
        const off_type target = base + off;
        if (target < 0 || target > size) return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

const wchar_t* boolText(bool value) {
    return value ? L"true" : L"false";
}

// Text mode of the loose-file reader: a carriage return directly before a line feed is dropped.
void dropCarriageReturns(std::string& text) {
    // memchr finds the next CR: a script written on Linux has none and is passed over at memory speed (a
    // byte-by-byte copy was most of the time a 100,000-line script took to load).
    char* const begin = text.data();
    char* const end = begin + text.size();
    char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
    if (!cr) return;
    char* out = cr;
    while (cr) {
        char* const next = cr + 1;
        const bool dropped = next < end && *next == '\n';
        if (!dropped) *out++ = '\r';
        char* const following = static_cast<char*>(std::memchr(next, '\r', static_cast<size_t>(end - next)));
        char* const stop = following ? following : end;
        std::memmove(out, next, static_cast<size_t>(stop - next));
        out += stop - next;
        cr = following;
    }
    text.resize(static_cast<size_t>(out - begin));
}

// Loose files get the limit package entries have: a link to a device or a runaway file is refused, not read
// until memory runs out.
bool readLooseFile(const std::string& file, std::string& bytes) {
    std::string reason;
    if (readRegularFile(file, bytes, kMaxPackageEntrySize, reason)) return true;
    if (reason != "not found")
        LogFormatted(Severity::warning, L"WARNING: [NStream] %s: %s \n", NHelper::s2ws(file).c_str(),
                     NHelper::s2ws(reason).c_str());
    return false;
}

} // namespace

struct NStream::Content {
    explicit Content(std::string&& data) : bytes(std::move(data)), buffer(bytes), in(&buffer) {}
    std::string bytes;
    MemoryBuffer buffer;
    std::istream in;
};

NStream::NStream() = default;
NStream::~NStream() = default;

bool NStream::open(const std::wstring& path) {
    if (path.empty()) return false;
    m_file.reset();
    const auto start = std::chrono::steady_clock::now();
    const std::wstring normalised = normaliseResourcePath(path);
    const std::wstring package = packageFileFor(normalised);
    if (package.empty()) return false;

    std::string bytes;
    const std::string entry = NHelper::ws2s(normalised);
    const EntryResult result = readPackageEntry(NHelper::ws2s(package), entry, packagePassword(), bytes);
    if (result.status != EntryStatus::Ok) {
        // Missing packages and entries are ordinary (the caller falls back or reports); a package or entry
        // that exists but cannot be read deserves its cause in the log.
        if (result.status != EntryStatus::NoPackage && result.status != EntryStatus::NoEntry)
            NHelper::OutputDebugStringN(
                Severity::warning, L"[NStream::open] WARNING. name:'%s' package:'%s' %s: %s \n",
                normalised.c_str(), package.c_str(), NHelper::s2ws(entryStatusText(result.status)).c_str(),
                NHelper::s2ws(result.reason).c_str());
        return false;
    }
    m_file = std::make_shared<Content>(std::move(bytes));
    m_name = entry;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    NHelper::OutputDebugStringN(Severity::info, L"\n[NStream::open] filename:%s duration:%ims \n",
                                normalised.c_str(), static_cast<int>(elapsed.count()));
    return isOpen();
}

bool NStream::isOpen() {
    const std::wstring name = NHelper::s2ws(m_name);
    if (!m_file) {
        NHelper::OutputDebugStringN(Severity::info, L"[NStream::isOpen] FAILED. name:'%s' file is nullptr \n",
                                    name.c_str());
        return false;
    }
    const std::istream& in = m_file->in;
    if (in.good()) return true;
    NHelper::OutputDebugStringN(
        Severity::info,
        L"[NStream::isOpen] FAILED. name:'%s', rdstate:%i (goodbit:%s, badbit:%s, failbit:%s, eofbit:%s) \n",
        name.c_str(), static_cast<int>(in.rdstate()), boolText(in.good()), boolText(in.bad()),
        boolText(in.fail()), boolText(in.eof()));
    return false;
}

sf::Int64 NStream::read(void* data, sf::Int64 size) {
    if (!isOpen()) return -1;
    if (size <= 0) return 0;
    std::istream& in = m_file->in;
    in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    const sf::Int64 got = static_cast<sf::Int64>(in.gcount());
    // A short read at the end is not an error: the next read simply returns 0 (decoders treat -1 as a
    // failure, not as the end).
    if (in.eof()) in.clear();
    return got;
}

sf::Int64 NStream::seek(sf::Int64 position) {
    if (!m_file) {
        isOpen(); // logs why
        return -1;
    }
    if (position < 0) return -1;
    std::istream& in = m_file->in;
    in.clear();
    const sf::Int64 size = static_cast<sf::Int64>(m_file->bytes.size());
    in.seekg(static_cast<std::streamoff>(position < size ? position : size));
    return tell();
}

sf::Int64 NStream::tell() {
    if (!isOpen()) return -1;
    return static_cast<sf::Int64>(m_file->in.tellg());
}

sf::Int64 NStream::getSize() {
    if (!isOpen()) return -1;
    return static_cast<sf::Int64>(m_file->bytes.size());
}

bool NStream::ReadTxtFile(const std::string& path, std::wstring& out) {
    std::string bytes;
    if (!ReadTxtFileUtf8(path, bytes)) return false;
    out = NHelper::s2ws(bytes);
    return true;
}

bool NStream::ReadTxtFileUtf8(const std::string& path, std::string& out) {
    const std::wstring normalised = normaliseResourcePath(NHelper::s2ws(path));
    std::string bytes;
    if (readLooseFile(NHelper::ws2s(GamePath::prefix + normalised), bytes) && !bytes.empty()) {
        dropCarriageReturns(bytes);
        out = std::move(bytes);
        return true;
    }
    const std::wstring package = packageFileFor(normalised);
    if (package.empty()) return false;
    const EntryResult result =
        readPackageEntry(NHelper::ws2s(package), NHelper::ws2s(normalised), packagePassword(), bytes);
    if (result.status == EntryStatus::NoPackage || result.status == EntryStatus::NoEntry) return false;
    if (result.status != EntryStatus::Ok) {
        NHelper::OutputDebugStringN(Severity::error, L"\n[NStream::ReadTxtFile] ERROR. CHECK FILE \n");
        NHelper::OutputDebugStringN(
            Severity::warning, L"[NStream::ReadTxtFile] WARNING. name:'%s' package:'%s' %s: %s \n",
            normalised.c_str(), package.c_str(), NHelper::s2ws(entryStatusText(result.status)).c_str(),
            NHelper::s2ws(result.reason).c_str());
        return false;
    }
    if (bytes.empty()) return false;
    out = std::move(bytes);
    return true;
}

} // namespace qle
