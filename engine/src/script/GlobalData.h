#pragma once
// SaveData/global0.xml holds data that outlives a play: the global variables and the read tracker. Every
// writer loads the whole document, changes its own element and writes it back through here, so one writer
// never drops another's element and the file is never left half written.
#include <functional>
#include <string>

#include <pugixml.hpp>

namespace qle::GlobalData {

// Each takes the game's save folder (NovelState::saveFolder).

// Where global0.xml is written: the save folder in the game folder, or in the per-user folder (DataHome.h).
std::string path(const std::wstring& saveFolder = L"SaveData/");

// Loads the document; false (document empty) when the file is missing or does not parse.
bool load(pugi::xml_document& doc, const std::wstring& saveFolder = L"SaveData/");

// Writes doc atomically (tab indentation, UTF-8), creating the save folder when missing. An existing file
// that does not parse is first kept as global0.xml.bad, so a player's data is never silently replaced.
// False (logged) when the file could not be written.
bool save(const pugi::xml_document& doc, const std::wstring& saveFolder = L"SaveData/");

// Loads, changes and saves the document under the data folder's lock, so that two copies of a game playing
// at once never write over each other's changes. False when the file could not be written.
bool update(const std::function<void(pugi::xml_document&)>& change,
            const std::wstring& saveFolder = L"SaveData/");

} // namespace qle::GlobalData
