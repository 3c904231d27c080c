#pragma once
// The variable store: reading a variable by name (save-slot information, the current script's own
// variables, textbox texts, the novel state's variables), expanding {{name}} references, and the random
// generator behind `var x = random n`. The variable commands change the values; everything else reads them
// here.
#include <cstdint>
#include <string>

namespace qle {
class Game;
}

namespace qle::variables {

// The text every lookup returns when a name has no value.
extern const wchar_t* const kMissing;

// The value of a variable, or kMissing (with a warning in the log).
std::wstring getVariableValue(Game& game, const std::wstring& name);
// The token with its first resolvable {{name}} reference replaced by the value.
std::wstring ExpandVariables(Game& game, const std::wstring& token);

// Where names are looked up that the store cannot reach from this layer: the current parser's script
// variables (names starting with "_") and the text of the textbox called name. Both answer false when they
// have no value. Installed at start-up by the command layer; until then those names are not found.
struct VariableSources {
    bool (*scriptVariable)(Game& game, const std::wstring& name, std::wstring& value) = nullptr;
    bool (*textboxText)(Game& game, const std::wstring& name, std::wstring& value) = nullptr;
};
void installVariableSources(const VariableSources& sources);

// One value 0..32767 from the engine's generator, seeded once on first use (never per draw: two draws in
// the same second must differ).
int32_t drawRandom();
// Seeds the generator (tests that need a repeatable sequence).
void seedRandom(uint32_t seed);

// vn_saveinfo<i> / vn_saveinfoStr<i>: the save date or the saved text of slot i on the current page, or
// kMissing when the page size or i is not a number.
std::wstring saveSlotInfo(Game& game, const std::wstring& name);
// vn_saveinfoHead<i>: the first words of a slot's line, at most this many letters, "..." when cut.
constexpr size_t kSlotHeadLetters = 30;
// text when it is at most most letters long; else its words up to most letters (cut inside a long word) and
// "...".
std::wstring firstWords(const std::wstring& text, size_t most);

} // namespace qle::variables
