// The checker's font coverage: the font of each text box (textbox, textFont) and the box in use
// (useTextbox) are followed through a script as it reads, so each dialogue line and label is checked
// against the font that will draw it. A letter the font has no glyph for is drawn as an empty box; each
// font is reported once, at the first line that needs a letter it lacks.
#include <algorithm>

#include "commands/ScriptCheckRules.h"
#include "resources/FontCheck.h"
#include "resources/NStream.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::check {

struct FontCoverage::Font {
    std::unique_ptr<NStream> stream; // a packaged font is read through its stream while it is open
    std::unique_ptr<GlyphCheck> glyphs;
    std::unordered_map<uint32_t, bool> known;
    bool reported = false;
};

FontCoverage::FontCoverage() = default;
FontCoverage::~FontCoverage() = default;

FontCoverage::Font* FontCoverage::font(const std::wstring& file) {
    auto [at, fresh] = m_fonts.try_emplace(file);
    if (!fresh) return at->second.get();
    auto made = std::make_unique<Font>();
    const std::wstring path = L"Fonts/" + file;
    made->glyphs = GlyphCheck::open(NHelper::ws2s(Services::pathPrefix + path), path);
    if (!made->glyphs) {
        made->stream = std::make_unique<NStream>();
        if (made->stream->open(path)) made->glyphs = GlyphCheck::open(*made->stream, path);
    }
    at->second = std::move(made);
    return at->second.get();
}

void FontCoverage::check(CheckContext& ctx, const std::wstring& file, const std::wstring& text) {
    if (file.empty() || file.find(L"{{") != std::wstring::npos) return;
    Font* f = font(file);
    if (!f || !f->glyphs || f->reported) return;
    std::wstring missing;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, L"{{") == 0) { // a variable's value is only known in play
            const size_t end = text.find(L"}}", i);
            if (end == std::wstring::npos) break;
            i = end + 1;
            continue;
        }
        const wchar_t c = text[i];
        if (c <= L' ' || c == 0x3000) continue;
        const auto [known, fresh] = f->known.try_emplace(static_cast<uint32_t>(c), true);
        if (fresh) known->second = f->glyphs->hasLetter(static_cast<uint32_t>(c));
        if (known->second || missing.find(c) != std::wstring::npos) continue;
        if (++count <= 8) missing += std::wstring(missing.empty() ? L"" : L" ") + c;
    }
    if (count == 0) return;
    f->reported = true;
    ctx.error(L"font 'Fonts/" + file + L"' has no glyph for letters this line shows (" + missing +
              (count > 8 ? L" ..." : L"") +
              L"): they are drawn as empty boxes; use a font that has them (for Japanese, VL Gothic or Noto "
              L"Sans CJK)");
}

void FontCoverage::noteCommand(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    if (word == L"textbox" && t.size() > 7) {
        m_boxFonts[t[1]] = t[7];
    } else if (word == L"textFont") {
        m_boxFonts[t.size() > 2 ? t[1] : m_currentBox] = t.back();
    } else if (word == L"useTextbox") {
        m_currentBox = t[1];
    } else if (word == L"text" && t.size() > 7) {
        std::wstring label;
        for (size_t i = 7; i < t.size(); ++i)
            label += t[i] + L" ";
        check(ctx, t[5], label);
    } else if (word == L"btnText" && t.size() > 4) {
        std::wstring caption;
        for (size_t i = 4; i < t.size(); ++i)
            caption += t[i] + L" ";
        check(ctx, t[2], caption);
    }
}

void FontCoverage::noteDialogue(CheckContext& ctx, const std::wstring& text) {
    const auto box = m_boxFonts.find(m_currentBox);
    if (box != m_boxFonts.end()) check(ctx, box->second, text);
}

} // namespace qle::check
