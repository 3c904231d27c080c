// A save slot's document (SaveData/saveslot-fuzz.xml) loaded into a running play: read and checked whole,
// and when accepted the scene, the parsers, variables, triggers and animations are rebuilt from it and a
// few frames run on the result.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"
#include "host/Games.h"
#include "play/SaveSlots.h"

extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The window and the first play start before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::startPlay(L"fuzz.txt", L"wait\n");
    return 0;
}

namespace {
const wchar_t* kScene = L"bg bg_room.png\ncg mina chara_mina.png 80 70 2\n"
                        L"textbox box 50 440 6 700 140 DejaVuSans.ttf 22\nuseTextbox box\n\"A line.\n~wait\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!qlfuzz::startPlay(L"fuzz.txt", kScene)) return 0;
    qlfuzz::writeGameFile("SaveData/saveslot-fuzz.xml", qlfuzz::bytes(data, size));
    if (qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot-fuzz")) qlfuzz::playFrames(3);
    qlfuzz::trimLog();
    return 0;
}
