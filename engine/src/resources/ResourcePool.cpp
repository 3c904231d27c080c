/*
 * Caches textures and fonts in one pool per type, keyed by path, and loads on a miss either from
 * the loose file or from the package through NStream. getResourceOf looks in the pool first, then
 * tries the loose file (unless that type has settled on packages), then the package. Images are
 * screened from their first 64 KB before decoding, and fonts by a glyph check after loading. The
 * first successful load fixes the type's LoadMethod, which later calls read to skip the file
 * probe. Pools hold only weak pointers, so a resource lives only while callers hold it.
 */
#include "resources/ResourcePool.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include <SFML/Window/Context.hpp>

#include "resources/FontCheck.h"
#include "resources/ImageHeader.h"
#include "resources/PackagePath.h"
#include "support/FileRead.h"
#include "support/GamePath.h"
#include "support/LogContext.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// entries holds weak pointers so the pool never keeps a resource alive; method records whether
// this type loads from files or from packages once that is decided.
template <class T> struct Pool {
    std::map<std::wstring, std::weak_ptr<T>> entries;
    ResourcePool::LoadMethod method;
};

// A function-local static gives each resource type its own pool, created on first use.
template <class T> Pool<T>& poolOf() {
    static Pool<T> pool;
    return pool;
}

// Set by setContextActivator; while it is null, activateContext does nothing.
void (*g_activateContext)() = nullptr;

void activateContext() {
    if (g_activateContext) g_activateContext();
}

// Asks the driver to act on queued texture deletions now rather than at some later frame.
void flushGl() {
    using FlushFn = void (*)();
    // glFlush is looked up once and kept; when the context yields no such function, flushGl does
    // nothing.
    static const auto flush = reinterpret_cast<FlushFn>(sf::Context::getFunction("glFlush"));
    if (flush) flush();
}

// Unlike normaliseResourcePath, nothing is stripped: the path is appended to the prefix, then
// every back-slash in the result, including any in the prefix, becomes a forward slash.
std::wstring fullPathFor(const std::wstring& path) {
    std::wstring full = GamePath::prefix + path;
    for (wchar_t& c : full)
        if (c == L'\\') c = L'/';
    return full;
}

void prepare(Texture& texture) {
    texture.setSmooth(true);
}
void prepare(Font&) {}

// Logs with the path as the only format argument and empties out, so the caller gets no resource.
template <class T> bool fail(std::shared_ptr<T>& out, const wchar_t* format, const std::wstring& path) {
    NHelper::OutputDebugStringN(Severity::error, format, path.c_str());
    out.reset();
    flushGl();
    return false;
}

template <class T>
bool takeExisting(std::shared_ptr<T>& out, const std::wstring& key, const std::wstring& full) {
    Pool<T>& pool = poolOf<T>();
    auto found = pool.entries.find(key);
    if (found == pool.entries.end()) return false;
    activateContext();
    // lock yields null when every holder has let go while the entry is still in the map.
    out = found->second.lock();
    if (out) {
        NHelper::OutputDebugStringN(
            Severity::info, L"[ResourcePool::getExistingResource] filename:%s, refs:%i, pool_size:%i \n",
            full.c_str(), static_cast<int>(out.use_count()), static_cast<int>(pool.entries.size()));
        return true;
    }
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"WARNING. (ResourcePool::getExistingResource) filename:%s, refs:0. RELEASING. WILL RELOAD. \n",
        full.c_str());
    // The dead entry is erased and false returned, which tells the caller to load afresh rather
    // than that loading failed.
    out.reset();
    flushGl();
    pool.entries.erase(found);
    return false;
}

// Enough of a file's start to find the picture size in any header (JPEG may put it after its metadata).
constexpr size_t kHeadBytes = 64 * 1024;

// A file's first bytes and its whole size.
struct Head {
    std::string bytes;
    uint64_t size = 0;
};

Head fileHead(const std::string& path) {
    // The buffer starts at kHeadBytes and is shrunk to what was read, so a shorter file gives all
    // its bytes.
    Head head{std::string(kHeadBytes, '\0'), 0};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opening at the end lets tellg give the size; it is -1 when the open failed, and that becomes
    // size 0 and an empty head.
    const std::streamoff size = in.tellg();
    head.size = size > 0 ? static_cast<uint64_t>(size) : 0;
    in.seekg(0);
    in.read(head.bytes.data(), static_cast<std::streamsize>(head.bytes.size()));
    head.bytes.resize(static_cast<size_t>(in.gcount()));
    return head;
}

Head streamHead(NStream& stream) {
    Head head{std::string(kHeadBytes, '\0'), 0};
    const sf::Int64 n = stream.read(head.bytes.data(), static_cast<sf::Int64>(head.bytes.size()));
    // read returns -1 when the stream is not open, which leaves the head empty; seek(0) rewinds so
    // the decoder starts at byte 0.
    head.bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    head.size = static_cast<uint64_t>(std::max<sf::Int64>(stream.getSize(), 0));
    stream.seek(0);
    return head;
}

// An image whose header declares a picture larger than a texture can be is refused before it is decoded:
// a few bytes would otherwise make the decoder allocate and fill hundreds of megabytes for nothing.
bool refusedBySize(const Texture*, const Head& file, const std::wstring& full) {
    const std::string& head = file.bytes;
    // A head shorter than kHeadBytes is the whole file, so the JPEG check may count running out of
    // bytes as a break.
    if (jpegWithoutFrame(head, head.size() < kHeadBytes)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ResourcePool::getNewResource] ERROR: %s is a damaged JPEG (no frame "
                                    L"header): not loaded \n\n",
                                    full.c_str());
        return true;
    }
    uint32_t width = 0, height = 0;
    const bool declared = declaredImageSize(head, width, height);
    const uint64_t largest = sf::Texture::getMaximumSize();
    // The product is taken in 64 bits so it cannot wrap. A 16384 x 4096 picture has exactly
    // kMaxImagePixels pixels and passes that test, but is still refused if 16384 exceeds the
    // texture size.
    if (declared && (width > largest || height > largest || uint64_t{width} * height > kMaxImagePixels)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ResourcePool::getNewResource] ERROR: %s declares a picture of %sx%s "
                                    L"pixels, larger than a texture can be: not loaded \n\n",
                                    full.c_str(), std::to_wstring(width).c_str(),
                                    std::to_wstring(height).c_str());
        return true;
    }
    // A 20-byte file may declare at most 20 x 4096 = 81,920 pixels, so 300 x 300 = 90,000 is
    // refused.
    if (declared && uint64_t{width} * height > file.size * kMaxPixelsPerFileByte) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ResourcePool::getNewResource] ERROR: %s declares a picture of %sx%s "
                                    L"pixels in a file of %s bytes, more than any image format holds: not "
                                    L"loaded \n\n",
                                    full.c_str(), std::to_wstring(width).c_str(),
                                    std::to_wstring(height).c_str(), std::to_wstring(file.size).c_str());
        return true;
    }
    // Reached when the size tests pass or no size is declared.
    if (!pngChunkPastEnd(head, file.size)) return false;
    NHelper::OutputDebugStringN(
        Severity::error,
        L"\n[ResourcePool::getNewResource] ERROR: %s is a damaged PNG (a chunk runs past "
        L"the end of the file): not loaded \n\n",
        full.c_str());
    return true;
}
// Fonts are screened only after loading, in refusedAfterLoad.
bool refusedBySize(const Font*, const Head&, const std::wstring&) {
    return false;
}

// A loaded font gets its glyph check (see FontCheck.h); one that cannot be drawn at all is refused.
bool refusedAfterLoad(Texture*, const std::string&, const std::wstring&) {
    return false;
}
bool refusedAfterLoad(Font* font, const std::string& narrow, const std::wstring& full) {
    // A font loaded from a package is checked through its own NStream, otherwise through the file
    // path. A null result means FreeType could not open it, and an empty fontProblem means the
    // font is usable.
    font->glyphs = font->stream ? GlyphCheck::open(*font->stream, full) : GlyphCheck::open(narrow, full);
    const std::wstring why = font->glyphs ? font->glyphs->fontProblem() : L"FreeType cannot open it";
    if (why.empty()) return false;
    NHelper::OutputDebugStringN(Severity::error,
                                L"\n[ResourcePool::getNewResource] ERROR: font %s: %s: not loaded \n\n",
                                full.c_str(), why.c_str());
    return true;
}

// Loads from the package; false (with the log line) when the stream or the decoder fails.
template <class T> bool loadFromPackage(std::shared_ptr<T>& out, const std::wstring& full) {
    auto stream = std::make_shared<NStream>();
    if (!stream->open(full))
        return fail(out, L"\n[ResourcePool::getNewResource] ERROR: open stream FAILED. filepath:%s \n\n",
                    full);
    // The resource holds the stream, so it lives as long as the resource and lazy reads keep
    // working.
    out->stream = stream;
    // streamHead rewinds after reading the head, so loadFromStream starts at the beginning.
    if (refusedBySize(out.get(), streamHead(*stream), full)) {
        out.reset();
        return false;
    }
    if (!out->loadFromStream(*stream))
        return fail(out, L"\n[ResourcePool::getNewResource] ERROR: loadFromStream FAILED. filepath:%s \n\n",
                    full);
    // Only the first decision is recorded; a later load from a file does not change it.
    ResourcePool::LoadMethod& method = poolOf<T>().method;
    if (!method.methodDecided) {
        NHelper::OutputDebugStringN(
            Severity::info, L"\n[ResourcePool::getNewResource] LOAD METHOD SET: LOAD_FROM_STREAM \n\n");
        method.methodDecided = true;
        method.fromPackages = true;
    }
    return true;
}

void logNewResource(const std::wstring& key, const std::wstring& full, long refs, size_t poolSize) {
    const LogContext& lines = logContext();
    std::wstring script;
    int current = 0;
    // The script position is added only when both callbacks are set and scriptPosition succeeds;
    // otherwise the shorter line is logged.
    if (lines.scriptPosition && lines.mainParserLine && lines.scriptPosition(script, current)) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ResourcePool::getNewResource] filename:%s, filepath:%s refs:%i, "
                                    L"pool_size:%i, line(m:%i,c:%i) \n",
                                    key.c_str(), full.c_str(), static_cast<int>(refs),
                                    static_cast<int>(poolSize), lines.mainParserLine(), current);
        return;
    }
    NHelper::OutputDebugStringN(
        Severity::info, L"[ResourcePool::getNewResource] filename:%s, filepath:%s refs:%i, pool_size:%i \n",
        key.c_str(), full.c_str(), static_cast<int>(refs), static_cast<int>(poolSize));
}

// alwaysTryFile makes the loose file be tried even after this type has settled on packages.
template <class T> bool getResourceOf(std::shared_ptr<T>& out, const std::wstring& path, bool alwaysTryFile) {
    activateContext();
    const std::wstring full = fullPathFor(path);
    const std::wstring key = poolKeyFor(path);
    if (takeExisting(out, key, full)) return true;

    Pool<T>& pool = poolOf<T>();
    // out holds a fresh object before anything loads; each failure path below resets it, so a
    // failed call leaves out null.
    out = std::make_shared<T>();
    const std::string narrow = NHelper::ws2s(full);
    bool fromFile = false;
    // Checking for the file first keeps the media library from logging an error for every packaged game file.
    if ((!(pool.method.methodDecided && pool.method.fromPackages) || alwaysTryFile) &&
        isRegularFile(narrow)) {
        if (refusedBySize(out.get(), fileHead(narrow), full)) {
            out.reset();
            return false;
        }
        // A file that exists but fails to decode leaves fromFile false, so the package is tried
        // next.
        fromFile = out->loadFromFile(narrow);
    }
    // loadFromPackage resets out itself when it fails.
    if (!fromFile && !loadFromPackage(out, full)) return false;
    if (refusedAfterLoad(out.get(), narrow, full)) {
        out.reset();
        flushGl();
        return false;
    }
    // The exact-case check runs after decoding, so a path whose case differs only on disk discards
    // the resource already loaded.
    if (fromFile) {
        // Keeps a game that works from folders working the same from case-sensitive packages.
        if (!fileExistsExactCase(narrow))
            return fail(out, L"\n[ResourcePool::getNewResource] ERROR: FILE (%s) DOES NOT EXIST \n\n", full);
        if (!pool.method.methodDecided) {
            NHelper::OutputDebugStringN(
                Severity::info, L"\n[ResourcePool::getNewResource] LOAD METHOD SET: LOAD_FROM_FILE \n\n");
            pool.method.methodDecided = true;
            pool.method.fromPackages = false;
        }
    }
    // rel uses name to find the pool entry again.
    out->name = key;
    prepare(*out);
    flushGl();
    // Replaces any expired entry under the same key; only a weak pointer is stored.
    pool.entries[key] = out;
    logNewResource(key, full, out.use_count(), pool.entries.size());
    return true;
}

template <class T> void printPoolOf() {
    const Pool<T>& pool = poolOf<T>();
    if (pool.entries.empty()) {
        NHelper::OutputDebugStringN(Severity::info, L"[ResourcePool::printPool] pool empty \n");
        return;
    }
    for (const auto& [name, weak] : pool.entries)
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ResourcePool::printPool] pool contents. name:\"%s\" use_count:%i \n",
                                    name.c_str(), static_cast<int>(weak.use_count()));
}

// Gives strong references to the resources still held, skipping dead entries.
template <class T> std::vector<std::shared_ptr<T>> liveOf() {
    std::vector<std::shared_ptr<T>> live;
    for (const auto& [name, weak] : poolOf<T>().entries)
        if (std::shared_ptr<T> held = weak.lock()) live.push_back(std::move(held));
    return live;
}

// Clearing only forgets the entries: a resource still held, which is logged, stays alive, and a
// later getResource loads a second copy of it.
template <class T> void releaseAllOf() {
    NHelper::forceUSKeyboardLayout();
    activateContext();
    Pool<T>& pool = poolOf<T>();
    for (const auto& [name, weak] : pool.entries)
        if (!weak.expired())
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"[releaseAllResources] WARNING. name:%s use_count:%i \n",
                                        name.c_str(), static_cast<int>(weak.use_count()));
    pool.entries.clear();
    printPoolOf<T>();
    NHelper::restoreKeyboardLayout();
    NHelper::OutputDebugStringN(Severity::info, L"[releaseAllResources] COMPLETE \n\n");
}

} // namespace

// The first component after the prefix is dropped. With an empty prefix, "Images/ui/bg.png" gives
// "ui/bg.png", and "Images/bg.png" and "Sprites/bg.png" give the same key, "bg.png".
std::wstring poolKeyFor(const std::wstring& path) {
    const std::wstring full = fullPathFor(path);
    std::wstring prefix = GamePath::prefix;
    for (wchar_t& c : prefix)
        if (c == L'\\') c = L'/';
    const size_t slash = full.find(L'/', prefix.size());
    return slash == std::wstring::npos ? full.substr(prefix.size()) : full.substr(slash + 1);
}

// Lists the parent directory and compares only the last component, byte for byte, with each entry;
// a directory that cannot be opened gives false. A path with no slash looks in ".", and one such
// as "/x" looks in "/".
bool fileExistsExactCase(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* handle = opendir(dir.c_str());
    if (!handle) return false;
    bool found = false;
    while (const dirent* entry = readdir(handle)) {
        if (leaf == entry->d_name) {
            found = true;
            break;
        }
    }
    closedir(handle);
    return found;
}

bool ResourcePool::getResource(std::shared_ptr<Texture>& out, const std::wstring& path, bool alwaysTryFile) {
    return getResourceOf(out, path, alwaysTryFile);
}

bool ResourcePool::getResource(std::shared_ptr<Font>& out, const std::wstring& path, bool alwaysTryFile) {
    return getResourceOf(out, path, alwaysTryFile);
}

// The caller's pointer is reset first, so the use_count read below no longer counts it. The entry
// is erased when eraseFromPool is set or no holder is left; otherwise it stays, so getResource can
// reuse a texture that others still hold.
void ResourcePool::rel(std::shared_ptr<Texture>& res, bool eraseFromPool) {
    NHelper::forceUSKeyboardLayout();
    activateContext();
    if (!res) {
        NHelper::OutputDebugStringN(Severity::info, L"[ResourcePool::rel] image is nullptr \n");
        NHelper::restoreKeyboardLayout();
        return;
    }
    const std::wstring name = res->name;
    res.reset();
    auto& entries = poolOf<Texture>().entries;
    auto found = entries.find(name);
    if (found == entries.end()) {
        NHelper::OutputDebugStringN(
            Severity::info, L"[ResourcePool::rel] search texture not found. filename:%s \n", name.c_str());
    } else {
        const long refs = found->second.use_count();
        NHelper::OutputDebugStringN(
            Severity::info, L"[ResourcePool::rel] filename:%s refs:%i, pool_size:%i, eraseFromPool:%s \n",
            name.c_str(), static_cast<int>(refs), static_cast<int>(entries.size()),
            eraseFromPool ? L"true" : L"false");
        if (eraseFromPool || refs == 0) entries.erase(found);
    }
    NHelper::restoreKeyboardLayout();
}

// These specialisations cover Texture and Font only.
template <> void ResourcePool::releaseAllResources<Texture>() {
    releaseAllOf<Texture>();
}
template <> void ResourcePool::releaseAllResources<Font>() {
    releaseAllOf<Font>();
}
template <> std::vector<std::shared_ptr<Texture>> ResourcePool::liveResources<Texture>() {
    return liveOf<Texture>();
}
template <> std::vector<std::shared_ptr<Font>> ResourcePool::liveResources<Font>() {
    return liveOf<Font>();
}
template <> void ResourcePool::printPool<Texture>() {
    printPoolOf<Texture>();
}
template <> void ResourcePool::printPool<Font>() {
    printPoolOf<Font>();
}
// Returns a copy of the type's method.
template <> ResourcePool::LoadMethod ResourcePool::loadMethod<Texture>() {
    return poolOf<Texture>().method;
}
template <> ResourcePool::LoadMethod ResourcePool::loadMethod<Font>() {
    return poolOf<Font>().method;
}

// A null argument turns context activation off.
void ResourcePool::setContextActivator(void (*activate)()) {
    g_activateContext = activate;
}

// Counts expired entries that have not yet been removed.
size_t ResourcePool::texturePoolSize() {
    return poolOf<Texture>().entries.size();
}
size_t ResourcePool::fontPoolSize() {
    return poolOf<Font>().entries.size();
}

} // namespace qle
