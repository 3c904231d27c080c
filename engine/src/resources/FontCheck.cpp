#include "resources/FontCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

namespace qle {

namespace {

// FreeType reads through the same stream the graphics library reads the font from.
unsigned long readStream(FT_Stream rec, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* stream = static_cast<sf::InputStream*>(rec->descriptor.pointer);
    if (stream->seek(static_cast<sf::Int64>(offset)) != static_cast<sf::Int64>(offset))
        return count > 0 ? 0 : 1;
    if (count == 0) return 0;
    const sf::Int64 n = stream->read(buffer, static_cast<sf::Int64>(count));
    return n > 0 ? static_cast<unsigned long>(n) : 0;
}
void closeStream(FT_Stream) {}

std::wstring describe(long glyph, long across, long limit, const wchar_t* unit) {
    return L"glyph " + std::to_wstring(glyph) + L" is " + std::to_wstring(across) + unit +
           L" across (at most " + std::to_wstring(limit) + unit + L")";
}

// Outlines in font units: the control box holds every point the rasteriser will fill.
std::wstring oversizedOutline(FT_Face face) {
    const long limit = kMaxGlyphEms * face->units_per_EM;
    for (long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) continue;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        const long across = std::max(box.xMax - box.xMin, box.yMax - box.yMin);
        if (across > limit) return describe(g, across / face->units_per_EM, kMaxGlyphEms, L" em");
    }
    return {};
}

// Bitmap-only fonts come in fixed sizes: every strike's glyphs in pixels.
std::wstring oversizedBitmap(FT_Face face) {
    for (int s = 0; s < face->num_fixed_sizes; ++s) {
        if (FT_Select_Size(face, s) != 0) continue;
        for (long g = 0; g < face->num_glyphs; ++g) {
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const unsigned across = std::max(bitmap.width, bitmap.rows);
            if (across > kMaxBitmapGlyphPixels) return describe(g, across, kMaxBitmapGlyphPixels, L" pixels");
        }
    }
    return {};
}

// Empty when the face opened by args fits, or cannot be opened.
std::wstring oversizedGlyphIn(FT_Open_Args& args) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return {};
    FT_Face face = nullptr;
    std::wstring why;
    if (FT_Open_Face(library, &args, 0, &face) == 0) {
        why = FT_IS_SCALABLE(face) && face->units_per_EM > 0 ? oversizedOutline(face) : oversizedBitmap(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return why;
}

} // namespace

std::wstring oversizedGlyph(sf::InputStream& font) {
    FT_StreamRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.size = static_cast<unsigned long>(std::max<sf::Int64>(font.getSize(), 0));
    rec.descriptor.pointer = &font;
    rec.read = readStream;
    rec.close = closeStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &rec;
    return oversizedGlyphIn(args);
}

std::wstring oversizedGlyph(const std::string& path) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path.c_str()); // FreeType does not write it
    return oversizedGlyphIn(args);
}

} // namespace qle
