#pragma once
// SaveData/global0.xml holds data that outlives a play: the global variables and the read tracker. Every
// writer loads the whole document, changes its own element and writes it back through here, so one writer
// never drops another's element and the file is never left half written.
#include <string>

#include <pugixml.hpp>

namespace qle::GlobalData {

// Services::pathPrefix + the save folder + "global0.xml".
std::string path();

// Loads the document; false (document empty) when the file is missing or does not parse.
bool load(pugi::xml_document& doc);

// Writes doc atomically (tab indentation, UTF-8), creating the save folder when missing. An existing file
// that does not parse is first kept as global0.xml.bad, so a player's data is never silently replaced.
// False (logged) when the file could not be written.
bool save(const pugi::xml_document& doc);

} // namespace qle::GlobalData
