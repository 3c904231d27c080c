/*
 * Writes the Characters element of a slot and reads it back. Saving stores each declared character
 * with only the options it has. Reading rebuilds those options as declaration text and runs them
 * through the same command checks a script's declaration gets, then checks that the saved speaker
 * is among the characters. Reading stops at the first refused value and gives its reason.
 */
#include "play/SlotCharacters.h"

#include <cstdio>

#include "commands/CharacterCommands.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

void set(pugi::xml_node n, const char* attr, const std::wstring& v) {
    n.append_attribute(attr) = NHelper::ws2s(v).c_str();
}

std::wstring text(const pugi::xml_node& n, const char* attr) {
    return NHelper::s2ws(n.attribute(attr).value());
}

std::wstring hex(const sf::Color& c) {
    char out[8];
    // Alpha is not written; for example red 255, green 128, blue 0 gives "#FF8000", which is seven
    // characters plus the terminator in out.
    std::snprintf(out, sizeof out, "#%02X%02X%02X", c.r, c.g, c.b);
    return NHelper::s2ws(out);
}

// The options of a saved character as a declaration writes them, so a slot is checked as a script is.
std::vector<std::wstring> optionsOf(const pugi::xml_node& n) {
    std::vector<std::wstring> options;
    if (n.attribute("colour")) options.push_back(L"colour=" + text(n, "colour"));
    if (n.attribute("voice")) options.push_back(L"voice=" + text(n, "voice"));
    if (n.attribute("language")) options.push_back(L"language=" + text(n, "language"));
    return options;
}

} // namespace

void saveCharacters(const Characters& characters, pugi::xml_node root) {
    pugi::xml_node node = root.append_child("Characters");
    set(node, "speaker", characters.speaker);
    set(node, "nameFrame", characters.nameFrame);
    for (const auto& [key, c] : characters.declared) {
        pugi::xml_node n = node.append_child("character");
        set(n, "key", key);
        set(n, "name", c.name);
        if (c.hasColour) set(n, "colour", hex(c.colour));
        if (!c.voicePrefix.empty()) set(n, "voice", c.voicePrefix);
        if (!c.language.empty()) set(n, "language", NHelper::s2ws(c.language));
    }
}

bool readCharacters(const pugi::xml_node& root, bool& present, Characters& out, std::wstring& why) {
    const pugi::xml_node node = root.child("Characters");
    present = static_cast<bool>(node);
    // Without the element, out is left untouched and the read succeeds.
    if (!present) return true;
    for (const pugi::xml_node& n : node.children("character")) {
        const std::wstring key = text(n, "key");
        // An empty problem string means the key is accepted.
        const std::wstring problem = CmdHandlers::characterKeyProblem(key);
        if (!problem.empty()) {
            why = L"character key '" + key + L"': " + problem;
            return false;
        }
        Character c;
        c.name = text(n, "name");
        std::vector<std::wstring> problems;
        CmdHandlers::readCharacterOptions(optionsOf(n), c, problems);
        if (!problems.empty()) {
            why = L"character '" + key + L"': " + problems.front();
            return false;
        }
        // A repeated key replaces the character read earlier under it.
        out.declared[key] = std::move(c);
    }
    out.speaker = text(node, "speaker");
    out.nameFrame = text(node, "nameFrame");
    // An empty speaker is accepted; otherwise it must name a character found in out once the loop
    // is done.
    if (!out.speaker.empty() && !out.find(out.speaker)) {
        why = L"the speaker '" + out.speaker + L"' is no declared character";
        return false;
    }
    return true;
}

} // namespace qle::play
