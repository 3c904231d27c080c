#pragma once
// Helpers of the variable commands shared with the rest of the engine.
#include <cstdint>
#include <string>

namespace qle::variables {

// The text every lookup returns when a name has no value.
extern const wchar_t* const kMissing;

// One value 0..32767 from the engine's generator, seeded once on first use (never per draw: two draws in
// the same second must differ).
int32_t drawRandom();
// Seeds the generator (tests that need a repeatable sequence).
void seedRandom(uint32_t seed);

// Writes every global variable (store names "*x") into global0.xml's GlobalVars, keeping the document's
// other elements (the read tracker). False (logged) when the file could not be written.
bool saveGlobalVariables();

// vn_saveinfo<i> / vn_saveinfoStr<i>: the save date or the saved text of slot i on the current page, or
// kMissing when the page size or i is not a number.
std::wstring saveSlotInfo(const std::wstring& name);

} // namespace qle::variables
