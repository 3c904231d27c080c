#pragma once
// A font's glyphs measured before the graphics library renders any of them. The library grows its glyph
// page until a glyph fits, up to the largest texture: one enormous outline in a small font file makes it
// allocate a gigabyte and fail inside, which ends the process. A font's header cannot tell; only the glyphs
// themselves can.
#include <SFML/System/InputStream.hpp>
#include <string>

namespace qle {

// Outlines may reach this many em across (the largest glyphs of real fonts, big mathematical operators and
// long ligatures, stay under 5 em).
constexpr long kMaxGlyphEms = 8;
// Glyphs of bitmap-only fonts may be this many pixels across.
constexpr unsigned kMaxBitmapGlyphPixels = 2048;

// Empty when every glyph of the font in the stream fits the limits above (or the font cannot be opened at
// all, which the loader reports itself); otherwise why not, for the log. The stream is read from anywhere.
std::wstring oversizedGlyph(sf::InputStream& font);
// The same for a font file (read through a mapping of the file: much faster than a stream for big fonts).
std::wstring oversizedGlyph(const std::string& path);

} // namespace qle
