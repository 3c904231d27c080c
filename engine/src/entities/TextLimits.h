#pragma once
// Limits of text the font rasteriser can be asked for. A script can name any size; glyphs tens of
// thousands of pixels high stall the rasteriser for seconds or crash it.
#include <cstdint>

namespace qle {

constexpr int32_t kMaxFontSize =
    1000; // pixels: far above any screen's text, far below the rasteriser's trouble

// The character size to use for a script's size: negative sizes are 0, sizes above kMaxFontSize are
// kMaxFontSize (logged with the script position).
unsigned clampFontSize(int32_t size);

} // namespace qle
