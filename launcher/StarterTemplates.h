#pragma once
// The files of the starter game (qlplay --new), as text with size marks: "@X<n>", "@Y<n>" and "@S<n>" are
// a coordinate or a letter size at the 1280x720 design size, scaled to the game's own size when written;
// "@TITLE" is the game's title and "@FONT" the file name of its font.

namespace qlplay {

struct StarterFile {
    const char* path; // relative to the game folder
    const char* text;
};

// Config/, Scripts/system/ and Scripts/story.txt; the list ends with a null path.
extern const StarterFile kStarterFiles[];

} // namespace qlplay
