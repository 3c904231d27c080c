#pragma once
// The recording file of a play: a versioned, line-based text a person can read and trim. One "u" line lists
// updates (how far the engine clock went on before each), the "e" lines after it are the window events of
// its last update and a "w" line is a checkpoint: where the script waited after that update and a short
// hash of the frame. docs/scripting.md describes the format for authors.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <SFML/Window/Event.hpp>

namespace qle::play::recording {

// Version 2 adds to each checkpoint how many updates before it its frame was drawn. Version 3 takes each
// checkpoint as its wait is left (the update that read on from it; the last wait when the play ends), so its
// frame is the page as the player saw it, text and all; before, it was taken as the wait began, before the
// page's text was drawn. Versions 1 and 2 are still read and replayed their way.
constexpr int kVersion = 3;
// The first version whose checkpoints are taken as their wait is left.
constexpr int kCheckpointOnLeave = 3;
// The clock steps one "u" line lists before a new line starts.
constexpr size_t kStepsPerLine = 20;
// Bounds that keep a damaged or hostile file from costing more than a long play would.
constexpr size_t kMaxFileBytes = 256u << 20;
constexpr int64_t kMaxStepMs = 24 * 3600 * 1000;

struct Header {
    std::string engine;
    std::string game; // the game's identity (gameIdentity)
    int width = 0;
    int height = 0;
    uint32_t seed = 0;
    int64_t start = 0; // the engine clock's reading when the game started
    // The wall clock (seconds since 1970) when the game started, -1 when the recording does not say: a
    // replay dates its save slots from it, so a slot's date shown on screen is the recorded one.
    int64_t wallStart = -1;
    // The OpenGL renderer that drew the recorded frames: frames drawn by another are not compared exactly.
    std::string renderer;
};

struct Checkpoint {
    int number = 0; // 1 for the first wait (in the order the checkpoints were taken)
    std::wstring script;
    int line = 0;
    std::string frame; // 8 hexadecimal digits
    // The frame was drawn this many updates before the wait's update (0: in it); -1 when the recording
    // does not say (version 1).
    int drawnAgo = -1;
};

struct Update {
    int64_t step = 0; // milliseconds since the previous update
    std::vector<sf::Event> events;
    bool hasCheckpoint = false;
    Checkpoint checkpoint;
};

// A player file as the recorded play found it when it started (global variables, settings), so that the
// replay starts from the same: written into the replay's own folder.
struct CarriedFile {
    std::string path; // one of kCarriedFiles
    std::string text;
};
// The player files a recording carries (relative to the data folder); no other path is accepted.
// SaveData/settings.xml: the player's settings file of the starter game (Settings PlayerSettings); a game
// that names another file is replayed without its player's settings.
constexpr const char* kCarriedFiles[] = {"SaveData/global0.xml", "Config/Config.xml",
                                         "SaveData/settings.xml"};
constexpr size_t kMaxCarriedBytes = 16u << 20;

struct Recording {
    int version = kVersion;
    Header header;
    std::vector<CarriedFile> files;
    std::vector<Update> updates;
};

// One event as its "e" line's words (without "e "); false for events a play does not need (touch,
// sensors).
bool eventToText(const sf::Event& event, std::string& text);
// The reverse; false with a reason when the words are not an event.
bool eventFromText(const std::string& text, sf::Event& event, std::string& error);

std::string headerText(const Header& header);
std::string checkpointText(const Checkpoint& checkpoint);
// "file PATH LINES" and the file's lines, each after "| ".
std::string carriedFileText(const CarriedFile& file);

// Reads a whole recording; false with "line N: reason" when it is not one.
bool parse(const std::string& text, Recording& recording, std::string& error);

} // namespace qle::play::recording
