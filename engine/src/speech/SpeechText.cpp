/*
 * Prepares shown text for the synthesizer. languageOf picks the Japanese voice when any character
 * falls in the kana or CJK ranges. speakableText collapses white space and caps the length.
 * validLanguageName checks a settings value by its length and characters.
 */
#include "speech/SpeechText.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace qle::speech {

namespace {

// Every range lies in the Basic Multilingual Plane, so the same test works whether wchar_t holds
// UTF-16 or UTF-32 units.
bool japanese(wchar_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || // hiragana, katakana
           (c >= 0x31F0 && c <= 0x31FF) || // katakana phonetic extensions
           (c >= 0x3400 && c <= 0x4DBF) || // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // CJK unified ideographs
           (c >= 0xFF66 && c <= 0xFF9F);   // half-width katakana
}

bool space(wchar_t c) {
    // Tab, line breaks and the other control codes all count as white space here.
    return c < 32 || c == 127 || c == L' ' || c == 0x3000; // the ideographic space too
}

} // namespace

std::string languageOf(const std::wstring& text, const std::string& fallback) {
    return std::any_of(text.begin(), text.end(), japanese) ? "ja" : fallback;
}

std::string speakableText(const std::wstring& text) {
    std::wstring out;
    out.reserve(std::min(text.size(), kMaxSpokenChars));
    for (const wchar_t c : text) {
        // The cap counts output characters after collapsing, so 4000 spoken characters may come
        // from a longer input.
        if (out.size() >= kMaxSpokenChars) break;
        // Leading white space is dropped because out is still empty. For example, "a\n\n b " gives
        // "a", then one space, skips "\n" and " ", then adds "b" and a trailing space, which is
        // removed below to give "a b".
        if (!space(c))
            out += c;
        else if (!out.empty() && out.back() != L' ')
            out += L' ';
    }
    // At most one space can trail, but a cut at the cap may also leave one.
    while (!out.empty() && out.back() == L' ')
        out.pop_back();
    return platform::toUtf8(out);
}

bool validLanguageName(const std::string& name) {
    // Bytes are checked, so any non-ASCII name is refused.
    if (name.size() < 2 || name.size() > 16) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

} // namespace qle::speech
