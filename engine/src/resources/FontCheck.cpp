/*
 * Measures a font's glyphs with a FreeType instance of its own, opened either on a file path or on
 * the same sf::InputStream the graphics library reads, so that texts can be checked before they
 * are drawn. Face owns the FreeType library, the face and the stream record. Its problem method
 * measures scalable faces as outlines in font units, and bitmap-only faces in pixels across each
 * fixed size. fontProblem tests the glyphs that every text renders. drawableLetter stores one
 * verdict per letter and one per glyph index, so each glyph is measured, and warned about, only
 * once. In the stream version FreeType reads the caller's stream on every later glyph load, so
 * that stream must outlive the GlyphCheck.
 */
#include "resources/FontCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/NHelper.h"

namespace qle {

namespace {

// FreeType reads through the same stream the graphics library reads the font from.
unsigned long readStream(FT_Stream rec, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // FreeType calls this with count 0 for a bare seek, where 0 means success and any other value
    // failure. For a read, a failed seek reports 0 bytes.
    auto* stream = static_cast<sf::InputStream*>(rec->descriptor.pointer);
    if (stream->seek(static_cast<sf::Int64>(offset)) != static_cast<sf::Int64>(offset))
        return count > 0 ? 0 : 1;
    if (count == 0) return 0;
    const sf::Int64 n = stream->read(buffer, static_cast<sf::Int64>(count));
    // A failed or empty read returns 0 bytes, which FreeType treats as an error.
    return n > 0 ? static_cast<unsigned long>(n) : 0;
}
// Does nothing because the stream belongs to the caller, not to FreeType.
void closeStream(FT_Stream) {}

std::wstring describe(long across, long limit, const wchar_t* unit) {
    return std::to_wstring(across) + unit + L" across (at most " + std::to_wstring(limit) + unit + L")";
}

// An outline in font units: its control box holds every point the rasteriser will fill.
std::wstring outlineProblem(FT_Face face, FT_UInt glyph) {
    // FT_LOAD_NO_SCALE leaves coordinates in font units. A glyph that fails to load, or that is
    // not an outline, counts as no problem.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return {};
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const long across = std::max(box.xMax - box.xMin, box.yMax - box.yMin);
    // For example, with 1000 units per em the limit is 8000 units. A box 12,500 units across is
    // reported as "12 em across (at most 8 em)", because of integer division.
    if (across <= kMaxGlyphEms * face->units_per_EM) return {};
    return describe(across / face->units_per_EM, kMaxGlyphEms, L" em");
}

// Bitmap-only fonts come in fixed sizes: the glyph in every one of them, in pixels.
std::wstring bitmapProblem(FT_Face face, FT_UInt glyph) {
    for (int s = 0; s < face->num_fixed_sizes; ++s) {
        // A size that cannot be selected, or a glyph that fails to load at it, is skipped. The
        // first size at which the glyph is too large gives the answer.
        if (FT_Select_Size(face, s) != 0 || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
        const unsigned across = std::max(face->glyph->bitmap.width, face->glyph->bitmap.rows);
        if (across > kMaxBitmapGlyphPixels) return describe(across, kMaxBitmapGlyphPixels, L" pixels");
    }
    return {};
}

} // namespace

struct GlyphCheck::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_StreamRec stream; // FreeType keeps a pointer to it
    ~Face() {
        // The face is freed before the library that owns it. If FT_Init_FreeType succeeded but
        // FT_Open_Face failed, only the library is freed.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    bool open(FT_Open_Args& args) {
        return FT_Init_FreeType(&library) == 0 && FT_Open_Face(library, &args, 0, &face) == 0;
    }
    std::wstring problem(FT_UInt glyph) const {
        // A scalable face with units_per_EM of 0 falls back to bitmap measurement, which finds no
        // problem when the face has no fixed sizes.
        if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) return outlineProblem(face, glyph);
        return bitmapProblem(face, glyph);
    }
};

GlyphCheck::GlyphCheck(std::unique_ptr<Face> face, const std::wstring& name)
    : m_face(std::move(face)), m_name(name), m_bmp(0x10000, kUnknown) {}

GlyphCheck::~GlyphCheck() = default;

std::unique_ptr<GlyphCheck> GlyphCheck::open(const std::string& path, const std::wstring& name) {
    auto face = std::make_unique<Face>();
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path.c_str()); // FreeType copies it and never writes it
    if (!face->open(args)) return nullptr;
    return std::unique_ptr<GlyphCheck>(new GlyphCheck(std::move(face), name));
}

std::unique_ptr<GlyphCheck> GlyphCheck::open(sf::InputStream& stream, const std::wstring& name) {
    // Face lives on the heap, so the address of the stream record stays the same when the
    // unique_ptr moves into the GlyphCheck.
    auto face = std::make_unique<Face>();
    std::memset(&face->stream, 0, sizeof face->stream);
    // A negative size from getSize, which signals failure, becomes 0.
    face->stream.size = static_cast<unsigned long>(std::max<sf::Int64>(stream.getSize(), 0));
    face->stream.descriptor.pointer = &stream;
    face->stream.read = readStream;
    face->stream.close = closeStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &face->stream;
    if (!face->open(args)) return nullptr;
    return std::unique_ptr<GlyphCheck>(new GlyphCheck(std::move(face), name));
}

std::wstring GlyphCheck::fontProblem() {
    // Every text the graphics library lays out renders a space and an "x" (it places the strike-through
    // line by the x), whatever its letters; a letter the font lacks is drawn with glyph 0.
    const std::pair<const wchar_t*, FT_UInt> always[] = {
        {L"a space", FT_Get_Char_Index(m_face->face, U' ')},
        {L"the letter x", FT_Get_Char_Index(m_face->face, U'x')},
        {L"missing letters", 0}};
    // The glyphs are checked in order and the first failure is returned, for example "the glyph
    // for a space is 9 em across (at most 8 em)". A font without a space maps it to glyph 0, the
    // missing-letter glyph.
    for (const auto& [what, glyph] : always) {
        const std::wstring why = m_face->problem(glyph);
        if (!why.empty()) return std::wstring(L"the glyph for ") + what + L" is " + why;
    }
    return {};
}

bool GlyphCheck::hasLetter(uint32_t letter) const {
    return FT_Get_Char_Index(m_face->face, letter) != 0;
}

bool GlyphCheck::drawableLetter(uint32_t letter) {
    // This is a reference into the letter's cache entry, so the verdict written below is stored
    // there.
    uint8_t& known = letter < m_bmp.size() ? m_bmp[letter] : m_others[letter];
    if (known != kUnknown) return known == kDrawable;
    const FT_UInt glyph = FT_Get_Char_Index(m_face->face, letter);
    // Letters that share a glyph reuse its verdict, so the WARNING names only the first letter
    // found with that glyph.
    auto found = m_glyphs.find(glyph);
    if (found == m_glyphs.end()) {
        const std::wstring why = m_face->problem(glyph);
        if (!why.empty()) {
            wchar_t code[16];
            std::swprintf(code, 16, L"U+%04X", static_cast<unsigned>(letter));
            NHelper::OutputDebugStringN(
                Severity::warning, L"WARNING. (Font) font %s: the glyph of %s is %s: shown as a space \n",
                m_name.c_str(), code, why.c_str());
        }
        // The stored value is true when the glyph measured within the limits.
        found = m_glyphs.emplace(glyph, why.empty()).first;
    }
    known = found->second ? kDrawable : kTooLarge;
    return found->second;
}

bool GlyphCheck::allDrawable(const sf::String& text) {
    for (const sf::Uint32 letter : text)
        if (!drawableLetter(letter)) return false;
    return true;
}

bool GlyphCheck::allDrawable(const std::wstring& text) {
    for (const wchar_t letter : text)
        if (!drawableLetter(static_cast<uint32_t>(letter))) return false;
    return true;
}

sf::String GlyphCheck::drawable(const sf::String& text) {
    // Text that is all drawable comes back unchanged. Otherwise the cached verdicts make the
    // replacement pass cheap.
    if (allDrawable(text)) return text;
    sf::String out = text;
    for (size_t i = 0; i < out.getSize(); ++i)
        if (!drawableLetter(out[i])) out[i] = U' ';
    return out;
}

std::wstring GlyphCheck::drawable(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& letter : out)
        if (!drawableLetter(static_cast<uint32_t>(letter))) letter = L' ';
    return out;
}

} // namespace qle
