#pragma once
// Loading the speech plug-in and making its synthesizer, once per process.
#include <memory>
#include <string>

#include "speech/Synthesizer.h"

namespace qle::speech {

// A synthesizer over the system's voice data, or null with the reason ("the speech plug-in cannot be
// loaded (...)", "the voice data cannot be read (...)").
std::unique_ptr<Synthesizer> createSynthesizer(std::string& error);

} // namespace qle::speech
