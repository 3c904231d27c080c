// A script as the engine reads it: the bytes are the file Scripts/fuzz.txt, decoded and split into lines,
// every line tokenized and dispatched by a play of the demo game (every command family, images, fonts,
// sounds, called scripts), with a dozen frames run so that waits, tweens, timers and text flow act too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGame.h"
#include "resources/NStream.h"

extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The window and the first play start before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::startPlay(L"fuzz.txt", L"wait\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qlfuzz::writeGameFile("Scripts/fuzz.txt", qlfuzz::bytes(data, size));
    std::wstring text;
    qle::NStream::ReadTxtFile("Scripts/fuzz.txt", text);
    if (qlfuzz::startPlay(L"fuzz.txt", text)) qlfuzz::playFrames(12);
    qlfuzz::trimLog();
    return 0;
}
