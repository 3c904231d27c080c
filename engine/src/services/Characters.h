#pragma once
// The speakers a game declares with the character command, who speaks the line on show, and the frame of
// the name box. Part of the novel state: a save slot and a rolled-back page bring them back.
#include <map>
#include <string>

#include <SFML/Graphics/Color.hpp>

namespace qle {

struct Character {
    std::wstring name;      // as the name box and the backlog show it
    bool hasColour = false; // the name box shows the name in this colour (else in the label's own)
    sf::Color colour{255, 255, 255, 255};
    std::wstring voicePrefix; // put before the file of a voice line named by the character's key
    std::string language;     // self-voicing reads the character's lines in it; empty: the game's voice
};

struct Characters {
    std::map<std::wstring, Character> declared; // by key, as speaker lines write it
    std::wstring speaker;                       // the key of the character speaking; empty: narration
    std::wstring nameFrame;                     // the entity hidden with the name labels in narration

    // A game that declares no character plays as if there were no such thing.
    bool active() const { return !declared.empty(); }
    const Character* find(const std::wstring& key) const {
        const auto found = declared.find(key);
        return found == declared.end() ? nullptr : &found->second;
    }
    const Character* speaking() const { return speaker.empty() ? nullptr : find(speaker); }
};

// The variable a name label shows ({{backlogName}}); the backlog puts it above its lines.
inline constexpr const wchar_t* kSpeakerVariable = L"backlogName";

} // namespace qle
