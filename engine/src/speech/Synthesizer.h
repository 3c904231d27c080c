#pragma once
// The interface between the engine and the speech plug-in (libQuillaneSpeech.so, espeak-ng): text in,
// 16-bit mono samples out, handed over in pieces while they are made. The plug-in includes this header and
// nothing else of the engine.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qle::speech {

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    // Receives each piece of samples as it is made; returning false stops the speaking.
    using Sink = bool (*)(void* user, const int16_t* samples, size_t count);
    // The rate of every sample the synthesizer makes.
    virtual unsigned sampleRate() const = 0;
    // Speaks utf8 (UTF-8 text) with the voice of a language ("en", "ja"). Not reentrant: one caller thread.
    // False with a reason when the voice cannot be chosen or nothing could be synthesised.
    virtual bool speak(const std::string& utf8, const std::string& language, Sink sink, void* user,
                       std::string& error) = 0;
};

// The plug-in's entry point: a synthesizer over the voice data in dataFolder (empty: the system's), or null
// with a reason. Only one synthesizer may exist at a time (the library keeps one global state).
using CreateSynthesizerFn = Synthesizer* (*)(const char* dataFolder, std::string* error);
constexpr const char* kCreateSynthesizerSymbol = "quillaneCreateSynthesizer";
constexpr const char* kSpeechPluginName = "libQuillaneSpeech.so";

} // namespace qle::speech
