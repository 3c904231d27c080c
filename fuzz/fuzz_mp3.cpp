// An MP3 file through the sound decoder plug-in's libmpg123 decoder, whatever its first bytes say; seeds
// made with the ffmpeg program (mono and stereo, with and without an ID3 tag, one cut short, one with
// damaged frames in the middle).
#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::runDecoder(qle::movie::SoundCodec::mp3, data, size);
    return 0;
}
