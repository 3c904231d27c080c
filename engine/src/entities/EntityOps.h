#pragma once
// Typed operations on entities, shared by the command handlers (which only turn tokens into arguments) and
// by entities that need the same effect without building a script line.
#include <cstdint>
#include <string>
#include <vector>

namespace qle {

// Puts the entity called name on layer. previousLayer names the layer list it is taken out of (-1: its
// current layer). An unknown name is logged as an error and changes nothing.
void setEntityLayer(const std::wstring& name, int32_t layer, int32_t previousLayer);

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
};

// Creates the button, or updates the one of that name. Buttons are not built yet: this reports so.
void createButton(const ButtonRecord& button);

// Logs once per feature that it is not available in this build yet, with the current script and line.
void logNotImplemented(const wchar_t* feature);

} // namespace qle
