#pragma once
// The player's settings in Config.xml (GameSettings attributes) as sliders and setting buttons read and
// write them. The parsed document is kept per file and parsed again only when the file on disk changed,
// so a slider that reads its value every frame does not parse the file every frame. Writes go through the
// atomic writer, only when the value really changed and only when the file parsed cleanly: a file that
// does not parse is never rewritten. A game that names a player settings file (Settings PlayerSettings,
// "SaveData/settings.xml") keeps the player's values there, in the player's data folder, read over the
// authored Config.xml, which is then never written; a game that names none has them written back into
// Config.xml as before.
#include <cstdint>
#include <string>

namespace qle::config {

// False when Config.xml is missing (the "not found" message box is shown once until it exists again).
// Otherwise value is the GameSettings attribute as an integer (0 when absent or not a number).
bool readGameSetting(const char* attribute, int32_t& value);
// The attribute's text ("" when absent): settings that are not numbers, or where an absent value differs
// from 0.
bool readGameSettingText(const char* attribute, std::string& value);
// Stores the attribute (added when missing). False when the file is missing, did not parse or could not be
// written; true also when the value was already stored (nothing is written then).
bool writeGameSetting(const char* attribute, int32_t value);
// The same for a word ("on", "off").
bool writeGameSettingText(const char* attribute, const char* value);
// Forgets the cached document (tests; a new game).
void forgetConfigCache();

} // namespace qle::config
