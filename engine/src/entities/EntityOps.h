#pragma once
// Typed operations on entities, shared by the command handlers (which only turn tokens into arguments) and
// by entities that need the same effect without building a script line.
#include <cstdint>
#include <string>
#include <vector>

namespace qle {

class Game;

// Puts the entity called name on layer. previousLayer names the layer list it is taken out of (-1: its
// current layer). An unknown name is logged as an error and changes nothing.
void setEntityLayer(Game& game, const std::wstring& name, int32_t layer, int32_t previousLayer);

// A button as the button command describes it.
struct ButtonRecord {
    std::wstring name;
    std::vector<std::wstring> images; // up to three: normal, mouse-over, clicked
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    bool ignoreTrans = false; // hover and clicks count only over opaque pixels
    bool inCamera = true;
    std::wstring action;                // empty: no action
    std::vector<std::wstring> operands; // the tokens after the action word
    bool isSysButton = false;
    std::wstring srcScriptName; // empty: the current parser's script
    // The command file's words for "no action" and for the text-progress command (empty: never matched).
    std::wstring noneWord;
    std::wstring textProgressWord;
};

// Creates the button, or updates the one of that name (which keeps its type and layer). False, logged,
// when the line cannot make a button; a new button is then not registered.
bool createButton(Game& game, const ButtonRecord& button);

// A slider as the trackbar command describes it; the track runs from x to x + length.
struct TrackbarRecord {
    std::wstring name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    int32_t length = 0;
    std::wstring variable;
    bool hasRange = false;
    int32_t varMin = -1;
    int32_t varMax = -1;
    std::wstring image;
};
// Creates and registers the slider. It joins the input list only once its name was registered, so a
// slider that could not be registered never takes clicks.
bool createTrackbar(Game& game, const TrackbarRecord& trackbar);
// The backlog's scroll ball: a vertical slider on the input list (in no layer) that replaces the previous
// ball.
bool createBacklogScrollBall(Game& game, const std::wstring& image, int32_t x, int32_t y, int32_t length);

// Logs once per feature that it is not available in this build yet, with the current script and line.
void logNotImplemented(Game& game, const wchar_t* feature);

} // namespace qle
