#pragma once
// qlplay --new DIR: writes a starter game that plays at once (StarterTemplates.h holds its scripts).
#include "Autoplay.h"

namespace qlplay {

// The largest starter game: 3840x2160 or 2160x3840 (a 4K screen either way up).
constexpr long kMaxGameSide = 3840;
constexpr long kMaxGamePixels = 3840L * 2160L;

// Reads "WIDTHxHEIGHT" (at least 320x240, at most kMaxGameSide a side and kMaxGamePixels in all); false for
// anything else.
bool readGameSize(const char* text, int& width, int& height);

// Writes the starter game into args.newDir: kExitOk, kExitUsage when the folder exists and is not empty,
// kExitError when a file could not be written or no font was found.
int runNewGame(const Arguments& args);

} // namespace qlplay
