// An Opus file through the sound decoder plug-in's libopusfile decoder, whatever its first bytes say; seeds
// made with the ffmpeg program (mono and stereo, .opus and Opus in .ogg, one cut short, one with damaged
// pages in the middle).
#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::runDecoder(qle::movie::SoundCodec::opus, data, size);
    return 0;
}
