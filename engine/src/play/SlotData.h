#pragma once
// A save slot's document read into plain values, checked before anything of the running game is touched.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <SFML/Graphics/Color.hpp>

#include "services/Characters.h"

namespace qle {
class Game;
}

namespace qle::play {

struct SavedTween {
    std::wstring cmd; // "loop <mode> [<count>] <tween command> ..."
    uint8_t type = 0;
    std::vector<float> initVals;
};

struct SavedTransform {
    bool present = false;
    bool centerOrigin = false;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    sf::Color colour{255, 255, 255, 255};
    std::vector<SavedTween> tweens;
};

struct SavedEntity {
    bool placeholder = false; // a "~" entity: saved as an empty element, not re-created
    int32_t layer = 0;
    int32_t type = 0;
    std::wstring name;
    bool inCamera = true;
    std::wstring shader;
    SavedTransform transform;
    std::map<std::string, std::wstring> attrs; // the type's own attributes, numbers already checked
};

struct SavedParser {
    std::wstring script;
    std::wstring text; // the script's text, read while checking
    int32_t line = 0;
    uint8_t type = 1;
    uint8_t state = 0;
    bool textBlock = false;
    // Where the line stood, so a patched script can be followed (absent in older slots).
    bool hasAnchor = false;
    std::wstring bookmark;
    int32_t bookmarkOffset = 0;
    uint32_t lineHash = 0;
    // The values the called script's bookmark gave its variables (absent in older slots).
    std::vector<std::pair<std::wstring, std::wstring>> scriptVars;
};

struct SavedTrigger {
    bool mouse = false;
    int32_t key = 0;
    int32_t line = 0;
    std::wstring command;
};

struct SlotData {
    bool hasParsers = false;
    // Written since slots keep called scripts' variables: a load resumes a called script that waits on a
    // page instead of running it on (older slots are loaded as they were).
    bool resumesCalledScripts = false;
    std::vector<SavedParser> parsers;
    std::vector<SavedEntity> entities;
    bool hasCamera = false;
    SavedTransform camera;
    bool hasCursor = false;
    std::wstring cursorImage;
    std::wstring curTextbox;
    bool textAutoWait = false;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> animations;
    std::vector<SavedTrigger> triggers;
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    // The backlog's text box (by name), its lines and voices keyed by line (absent in older slots).
    std::wstring backlogBox;
    std::vector<std::wstring> backlogLines;
    std::map<int32_t, std::wstring> backlogVoices;
    // The declared characters and the one speaking (absent in older slots: the game's stay as they are).
    bool hasCharacters = false;
    Characters characters;
};

// At most this many of the newest backlog lines go into a slot (and are read back from one).
constexpr size_t kSlotBacklogLines = 3000;

// Reads and checks the document at path; false with the reason in why.
bool readSlotDocument(Game& game, const std::string& path, SlotData& out, std::wstring& why);
// The same for a document held in memory (a page kept for rolling back).
bool readSlotText(Game& game, const std::string& document, SlotData& out, std::wstring& why);

// How a checked slot is applied. A load runs the slot's called scripts that do not wait on a page (a menu's
// script waiting for buttons that are not saved) on until they return, forgets the pooled pictures and fonts
// and lets the scene settle for two updates. A rollback's page may be shown by a
// called script, which must stay at it; it keeps what is loaded (its scene mostly shows the same pictures)
// and leaves the settling to the frames that follow.
struct SlotApply {
    bool finishCalledScripts = true;
    bool keepResources = false;
    bool settleFrames = true;
};
// Rebuilds the game from a checked slot (SaveApply.cpp).
void applySlot(Game& game, SlotData& slot, const SlotApply& how = {});
// True while a slot is being applied.
bool applyingSlot(Game& game);

} // namespace qle::play
