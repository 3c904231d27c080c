#pragma once
// The engine's plug-ins: shared libraries beside the engine that bring in large libraries (FFmpeg for
// movies, libzip and OpenSSL for packages) only when a game needs them, so other games do not pay their
// start-up time and memory.
#include <string>

namespace qle::platform {

// Opens the plug-in fileName from the folder of the file this code runs from (libEngine.so, or a program
// linking the engine statically), else by name from the library path, and returns its entry point
// `symbol`; nullptr when either is missing, with failure saying why ("cannot be loaded (...)" or
// "has no ...", to follow the plug-in's name). The plug-in stays loaded for the life of
// the process: objects made by it may live until exit.
void* openPlugin(const char* fileName, const char* symbol, std::string& failure);

} // namespace qle::platform
