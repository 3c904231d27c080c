#pragma once
// Reading game files from the resource folders and from the encrypted <Folder>.qlpak packages.
//
// NStream is the media library's input stream over one package entry, decompressed into memory when opened;
// fonts and music read it lazily, so resources keep their stream alive as long as they need it.
// ReadTxtFile reads a whole UTF-8 text, trying the loose file before the package.
#include <memory>
#include <string>

#include <SFML/System/InputStream.hpp>

namespace qle {

class NStream : public sf::InputStream {
public:
    NStream();
    ~NStream() override;

    // Opens the package entry for a game path (with or without GamePath::prefix, either slash
    // direction). Any previously held content is dropped first. Loose files are not looked at.
    bool open(const std::wstring& path);
    // True when content is held and readable; logs the reason when false.
    bool isOpen();

    // Bytes copied (0 at the end), or -1 when not open.
    sf::Int64 read(void* data, sf::Int64 size) override;
    // Positions beyond the end are clamped to the end; -1 when not open or the position is negative.
    sf::Int64 seek(sf::Int64 position) override;
    sf::Int64 tell() override;
    sf::Int64 getSize() override;

    // The normalised path of the open entry (UTF-8), for diagnostics.
    const std::string& name() const { return m_name; }

    // Reads a UTF-8 text resource (path relative to the game folder, e.g. "Scripts/start.txt"): the loose
    // file first (CR before LF dropped), then the package entry (bytes as stored). A byte-order mark is kept
    // as U+FEFF. The output is set only on success; an empty file counts as missing.
    static bool ReadTxtFile(const std::string& path, std::wstring& out);
    // The same text as its UTF-8 bytes, undecoded (scripts are held that way).
    static bool ReadTxtFileUtf8(const std::string& path, std::string& out);

private:
    struct Content;
    std::shared_ptr<Content> m_file;
    std::string m_name;
};

} // namespace qle
