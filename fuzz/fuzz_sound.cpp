// A sound file in a format the audio library does not read, decoded by the decoder plug-ins as music and
// voices are: the probe the checker runs, the length a silent play takes, then every sample, a seek back to
// the start (a loop) and a second read.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SFML/System/MemoryInputStream.hpp>

#include "movie/DecodedSound.h"
#include "movie/MovieDecoder.h"
#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sf::MemoryInputStream stream;
    stream.open(data, size);
    std::string error;
    if (qle::movie::audioLibraryFormat(stream)) return 0; // the audio library's own formats
    if (!qle::movie::decodable(stream, error)) return 0;
    qle::movie::decodedLength(stream, error);
    // The decoder the engine picks from the first bytes (MP3 and Opus: the sound decoder; others: FFmpeg).
    const std::string_view head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    fuzz::runDecoder(qle::movie::soundCodecOf(head), data, size);
    return 0;
}
