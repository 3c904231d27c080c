#pragma once
// A font's glyphs measured before the graphics library draws them. The library renders a glyph the first
// time a text needs it and ignores FreeType's errors while doing so: a glyph too large for the rasteriser
// leaves it reading an outline as if it were a bitmap, which ends the process (a 1,488-byte font with one
// enormous outline did). It offers no way to refuse a glyph, so every text is checked before the library
// sees it: each letter is measured once per font, with FreeType on the font's own bytes, and a letter whose
// glyph is too large is shown as a space (with one WARNING). A font whose space, "x" or missing-letter glyph
// is too large cannot be drawn at all (the library renders those for every text) and is refused.
//
// Measuring every glyph when a font is loaded would be simpler, but costs about a second for a Japanese
// OpenType font of 65,535 glyphs; a text uses a few hundred of them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SFML/System/InputStream.hpp>
#include <SFML/System/String.hpp>

namespace qle {

// Outlines may reach this many em across (the largest glyphs of real fonts, big mathematical operators and
// long ligatures, stay under 5 em).
constexpr long kMaxGlyphEms = 8;
// Glyphs of bitmap-only fonts may be this many pixels across.
constexpr unsigned kMaxBitmapGlyphPixels = 2048;

class GlyphCheck {
public:
    // FreeType on a font file, or on the stream the font was loaded from (read from anywhere, as the
    // graphics library reads it). Null when FreeType cannot open it.
    static std::unique_ptr<GlyphCheck> open(const std::string& path, const std::wstring& name);
    static std::unique_ptr<GlyphCheck> open(sf::InputStream& stream, const std::wstring& name);
    ~GlyphCheck();

    // Empty when the font can be drawn at all: the glyphs every text renders (a space, an "x") and the one
    // for missing letters fit; otherwise why not.
    std::wstring fontProblem();
    // Every letter of the text may be drawn (measured once per letter, then remembered).
    bool allDrawable(const sf::String& text);
    bool allDrawable(const std::wstring& text);
    // The font maps the letter to a glyph of its own (not the missing-letter box).
    bool hasLetter(uint32_t letter) const;
    // The text with each letter that may not be drawn replaced by a space (a WARNING the first time).
    sf::String drawable(const sf::String& text);
    std::wstring drawable(const std::wstring& text);

private:
    struct Face;
    GlyphCheck(std::unique_ptr<Face> face, const std::wstring& name);
    bool drawableLetter(uint32_t letter);

    std::unique_ptr<Face> m_face;
    std::wstring m_name;
    enum : uint8_t { kUnknown, kDrawable, kTooLarge };
    std::vector<uint8_t> m_bmp;                     // per letter of the basic plane
    std::unordered_map<uint32_t, uint8_t> m_others; // letters beyond it
    std::unordered_map<uint32_t, bool> m_glyphs;    // per glyph index (letters may share a glyph)
};

} // namespace qle
