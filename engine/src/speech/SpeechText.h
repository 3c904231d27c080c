#pragma once
// What the synthesizer is given: the text as it is shown, made speakable, and the language its voice is
// chosen by.
#include <string>

namespace qle::speech {

// "ja" when the text has kana or kanji (Japanese voice), else fallback.
std::string languageOf(const std::wstring& text, const std::string& fallback);

// The text as UTF-8 for the synthesizer: line breaks and control characters become spaces, runs of white
// space one space, and a text longer than kMaxSpokenChars is cut (a script's line is not bounded).
std::string speakableText(const std::wstring& text);
constexpr size_t kMaxSpokenChars = 4000;

// A language name as the game's settings give it ("en", "en-gb", "pt-br"): letters, digits, '-' and '_',
// 2 to 16 characters. Anything else is refused, so the name cannot reach a file path of the voice data.
bool validLanguageName(const std::string& name);

} // namespace qle::speech
