// The checker's font coverage: the font of each text box (textbox, textFont) and the box in use
// (useTextbox) are followed through a script as it reads, so each dialogue line and label is checked
// against the font that will draw it. A letter the font has no glyph for is drawn as an empty box; each
// font is reported once, at the first line that needs a letter it lacks.
#include <algorithm>

#include "commands/ScriptCheckRules.h"
#include "resources/FontCheck.h"
#include "resources/NStream.h"
#include "services/Game.h"
#include "support/GamePath.h"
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
    made->glyphs = GlyphCheck::open(NHelper::ws2s(GamePath::prefix + path), path);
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

// By argument: a font with words (a label, a caption) is checked at once; a font with a box it creates (a
// name the command sets) or changes (a box argument, else the box in use) becomes that box's font.
void FontCoverage::noteCommand(CheckContext& ctx, const std::wstring& word, const CmdHandlers::Signature& s,
                               const CmdHandlers::ArgumentSpans& m, const Tokens& t) {
    auto tokens = [&](const wchar_t* name) {
        const int a = s.find(name);
        if (a < 0) return Tokens();
        const auto [from, to] = m.spans[static_cast<size_t>(a)];
        return Tokens(t.begin() + static_cast<std::ptrdiff_t>(from),
                      t.begin() + static_cast<std::ptrdiff_t>(to));
    };
    if (word == L"useTextbox") {
        const Tokens box = tokens(L"box");
        if (!box.empty()) m_currentBox = box[0];
        return;
    }
    const Tokens font = tokens(L"font");
    if (font.empty()) return;
    Tokens words = tokens(L"words");
    if (words.empty()) words = tokens(L"text");
    if (!words.empty()) {
        std::wstring label;
        for (const std::wstring& w : words)
            label += w + L" ";
        check(ctx, font[0], label);
        return;
    }
    const int name = s.find(L"name");
    if (name >= 0 && s.args[static_cast<size_t>(name)].kind == CmdHandlers::ArgKind::setsVariable) {
        m_boxFonts[tokens(L"name")[0]] = font[0];
        return;
    }
    const Tokens box = tokens(L"box");
    if (s.find(L"box") >= 0) m_boxFonts[box.empty() ? m_currentBox : box[0]] = font[0];
}

void FontCoverage::noteDialogue(CheckContext& ctx, const std::wstring& text) {
    const auto box = m_boxFonts.find(m_currentBox);
    if (box != m_boxFonts.end()) check(ctx, box->second, text);
}

} // namespace qle::check
