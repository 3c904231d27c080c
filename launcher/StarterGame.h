#pragma once
// qlplay --new DIR: writes a starter game that plays at once (StarterTemplates.h holds its scripts).
#include "Autoplay.h"

namespace qlplay {

// Reads "WIDTHxHEIGHT" (320x240 .. 8192x8192); false for anything else.
bool readGameSize(const char* text, int& width, int& height);

// Writes the starter game into args.newDir: kExitOk, kExitUsage when the folder exists and is not empty,
// kExitError when a file could not be written or no font was found.
int runNewGame(const Arguments& args);

} // namespace qlplay
