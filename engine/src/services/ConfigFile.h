#pragma once
// Reading Config/Config.xml below the path prefix, shared by every engine reader of the file.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace qle {

// Loads the configuration file. When it does not exist, shows "Config.xml file not found. cur-directory:"
// and returns false; any other parse failure keeps what was parsed (missing values read as empty or 0).
bool LoadConfigFile(pugi::xml_document& doc, const std::wstring& folder = L"Config/");

// The player's settings file named by the Settings attribute PlayerSettings ("SaveData/settings.xml"),
// relative to the game folder; empty when the game names none (or a name outside the game, with a warning):
// the player's settings are then written back into Config.xml.
std::wstring playerSettingsFile(const pugi::xml_node& settings);

// Attribute text as a wide string ("" when absent).
std::wstring configText(const pugi::xml_node& node, const char* attribute);
// Attribute as a base-10 integer: 0 when absent or not a number, clamped to 32 bits.
int32_t configInt(const pugi::xml_node& node, const char* attribute);
// The same for a text.
int32_t configIntText(const char* text);

} // namespace qle
