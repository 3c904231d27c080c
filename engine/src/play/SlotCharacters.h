#pragma once
// The declared characters, the one speaking and the name frame in a save slot's document (the element
// Characters; a slot without it was written before there were characters and leaves them as they are).
#include <pugixml.hpp>

#include <string>

#include "services/Characters.h"

namespace qle::play {

void saveCharacters(const Characters& characters, pugi::xml_node root);
// present: the document has the element; false with the reason in why when a value is refused.
bool readCharacters(const pugi::xml_node& root, bool& present, Characters& out, std::wstring& why);

} // namespace qle::play
