#pragma once
// What libraries print (the graphics and audio library's error stream, FFmpeg's log, OpenAL) reaches
// debug.txt through here, from any thread.
#include <string_view>

namespace qle {

// Records text a library printed; library names its source ("SFML", "FFmpeg").
void logLibraryText(const char* library, std::string_view text);

} // namespace qle
