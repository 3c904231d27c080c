// The checker's view of the game's files: loose files in the resource folders and entries of the
// packages, looked up with and without letter case, and the game's scripts.
#include <algorithm>
#include <cwctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <SFML/System/FileInputStream.hpp>

#include "commands/ScriptCheck.h"
#include "movie/DecodedSound.h"
#include "movie/MovieDecoder.h"
#include "resources/NStream.h"
#include "resources/PackageArchive.h"
#include "resources/PackagePath.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

// Lower-cases each character with towlower, giving the key under which paths match regardless of
// letter case.
std::wstring folded(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return text;
}

// Every regular file below the folder, as game paths ("Images/sub/a.png").
void addLooseFiles(const std::wstring& folderName, std::vector<std::wstring>& out) {
    namespace fs = std::filesystem;
    // The folder is looked up under the game's path prefix; a missing folder adds nothing.
    const fs::path root = NHelper::ws2s(GamePath::prefix + folderName);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    // The error_code overloads keep a read failure from throwing: the walk stops at the first
    // error, and a file whose relative path fails is skipped.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string relative = fs::relative(it->path(), root, ec).generic_string();
        if (!ec) out.push_back(folderName + L"/" + NHelper::s2ws(relative));
    }
}

// The package is chosen by a placeholder path inside the folder. A package that cannot be listed
// adds nothing, and names ending in a slash are folder entries and are skipped.
void addPackageEntries(const std::wstring& folderName, std::vector<std::wstring>& out) {
    std::vector<std::string> names;
    if (!listPackageEntries(NHelper::ws2s(packageFileFor(folderName + L"/x")), names)) return;
    for (const std::string& name : names)
        if (!name.empty() && name.back() != '/') out.push_back(NHelper::s2ws(name));
}

} // namespace

// A folder is scanned once, on its first lookup, and cached with its loose files and package
// entries together; later changes on disk are not seen.
ResourceIndex::Folder& ResourceIndex::folder(const std::wstring& name) {
    const auto found = m_folders.find(name);
    if (found != m_folders.end()) return found->second;
    Folder& made = m_folders[name];
    std::vector<std::wstring> files;
    addLooseFiles(name, files);
    addPackageEntries(name, files);
    for (const std::wstring& file : files) {
        made.exact.insert(file);
        made.folded.emplace(folded(file), file);
    }
    return made;
}

// The folder is the text before the first slash; a path without one is filed under a folder of its
// own whole name.
void ResourceIndex::add(const std::wstring& path) {
    Folder& f = folder(path.substr(0, path.find(L'/')));
    f.exact.insert(path);
    f.folded.emplace(folded(path), path);
}

// Example: asking for Images/Bg.png when only Images/bg.png is indexed misses the exact set. It
// then hits the folded key images/bg.png and returns otherCase with Images/bg.png.
ResourceIndex::Lookup ResourceIndex::find(const std::wstring& path, std::wstring& otherCase) {
    const std::wstring normalised = normaliseResourcePath(path);
    Folder& f = folder(normalised.substr(0, normalised.find(L'/')));
    if (f.exact.count(normalised)) return Lookup::found;
    const auto near = f.folded.find(folded(normalised));
    if (near == f.folded.end()) return Lookup::missing;
    otherCase = near->second;
    return Lookup::otherCase;
}

namespace {

// The first bytes of a game file: the loose file, else the package entry; empty when neither opens.
std::string fileHead(const std::wstring& path, size_t size) {
    std::string head(size, '\0');
    std::ifstream loose(NHelper::ws2s(GamePath::prefix + path), std::ios::binary);
    // A loose file wins over a package entry; gcount trims the head for a file shorter than asked.
    if (loose) {
        loose.read(head.data(), static_cast<std::streamsize>(size));
        head.resize(static_cast<size_t>(loose.gcount()));
        return head;
    }
    NStream stream;
    if (!stream.open(path)) return {};
    const sf::Int64 got = stream.read(head.data(), static_cast<sf::Int64>(size));
    // A read count of zero or less leaves the head empty.
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

bool startsWith(const std::string& text, const char* prefix, size_t at = 0) {
    const size_t n = std::strlen(prefix);
    return text.size() >= at + n && text.compare(at, n, prefix) == 0;
}

// The decoder plug-in reads sound from the file (the loose file, else the package entry).
bool pluginDecodes(const std::wstring& path) {
    // The reason decodable fills in is not used.
    std::string why;
    sf::FileInputStream loose;
    if (loose.open(NHelper::ws2s(GamePath::prefix + path))) return movie::decodable(loose, why);
    NStream entry;
    return entry.open(path) && movie::decodable(entry, why);
}

} // namespace

// An empty result means the file plays or could not be read at all. Otherwise the result names
// what the file seems to be, tested in this order after the decodable formats.
std::wstring undecodableAudio(const std::wstring& path) {
    const std::string head = fileHead(path, 64);
    if (head.empty()) return {};
    // What the audio library decodes (Ogg Vorbis, WAV and FLAC), and what the decoder plug-in reads.
    if (movie::audioLibraryFormat(head) || pluginDecodes(path)) return {};
    if (startsWith(head, "OggS") && head.find("OpusHead") != std::string::npos) return L"Ogg Opus audio";
    if (startsWith(head, "OggS")) return L"an Ogg stream that is not Vorbis";
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    // A leading ID3 tag, or a 0xFF byte followed by one with its top three bits set, is taken as
    // an MPEG frame. With bits 1 and 2 of that second byte zero it is named ADTS, else MP3.
    if (startsWith(head, "ID3") || (head.size() > 1 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0))
        return byte(0) == 0xFF && (byte(1) & 0x06) == 0 ? L"AAC audio (ADTS)" : L"MP3 audio";
    // The ftyp box type sits at byte offset 4.
    if (startsWith(head, "ftyp", 4)) return L"MP4/M4A (AAC) audio";
    if (startsWith(head, "\x1a\x45\xdf\xa3")) return L"WebM/Matroska audio";
    return L"not audio in a format the player knows";
}

namespace {

struct DecoderUse {
    const wchar_t* format;
    const wchar_t* library;
    std::vector<std::wstring> files;
};

// Example: six names give the first four, then " and 2 more".
std::wstring someFiles(const std::vector<std::wstring>& files) {
    constexpr size_t kShown = 4;
    std::wstring text;
    for (size_t i = 0; i < files.size() && i < kShown; ++i)
        text += (i ? L", " : L"") + files[i];
    if (files.size() > kShown) text += L" and " + std::to_wstring(files.size() - kShown) + L" more";
    return text;
}

} // namespace

// Each sound in BGM, SFX and Voices goes to the first row that fits by its first 64 bytes: one the
// audio library reads, MP3, Opus, else the FFmpeg row. Unreadable files are skipped. Every file in
// Movies goes to the last row unprobed, and a row without files gives no line.
std::vector<std::wstring> decoderLines() {
    DecoderUse uses[] = {
        {L"Ogg Vorbis, WAV and FLAC need", L"only the audio library (SFML)", {}},
        {L"MP3 needs", L"libmpg123 (libQuillaneSoundDecoder.so)", {}},
        {L"Opus needs", L"libopusfile (libQuillaneSoundDecoder.so)", {}},
        {L"other sound (AAC/M4A, ...) needs", L"FFmpeg (libQuillaneMovieDecoder.so)", {}},
        {L"movies need", L"FFmpeg (libQuillaneMovieDecoder.so)", {}},
    };
    for (const wchar_t* folder : {L"BGM", L"SFX", L"Voices"}) {
        std::vector<std::wstring> files;
        addLooseFiles(folder, files);
        addPackageEntries(folder, files);
        for (const std::wstring& file : files) {
            const std::string head = fileHead(file, 64);
            if (head.empty()) continue;
            const movie::SoundCodec codec = movie::soundCodecOf(head);
            const size_t use = movie::audioLibraryFormat(head)    ? 0
                               : codec == movie::SoundCodec::mp3  ? 1
                               : codec == movie::SoundCodec::opus ? 2
                                                                  : 3;
            uses[use].files.push_back(file);
        }
    }
    addLooseFiles(L"Movies", uses[4].files);
    addPackageEntries(L"Movies", uses[4].files);
    std::vector<std::wstring> lines;
    for (const DecoderUse& use : uses)
        if (!use.files.empty())
            lines.push_back(std::wstring(use.format) + L" " + use.library + L": " + someFiles(use.files));
    return lines;
}

// Loose files are listed before package entries, so a loose script shadows a packaged one of the
// same name. Only names ending in .txt, in that letter case, are kept.
ScriptSet readGameScripts() {
    std::vector<std::wstring> files;
    addLooseFiles(L"Scripts", files);
    addPackageEntries(L"Scripts", files);
    ScriptSet scripts;
    for (const std::wstring& file : files) {
        const std::wstring name = file.substr(8); // after "Scripts/"
        if (scripts.count(name) || name.size() < 4 || name.compare(name.size() - 4, 4, L".txt") != 0)
            continue;
        std::wstring text;
        // An empty script reads as missing to the engine too; it is still a script of the game.
        if (!NStream::ReadTxtFile(NHelper::ws2s(file), text)) text.clear();
        scripts.emplace(name, std::move(text));
    }
    return scripts;
}

} // namespace qle::check
