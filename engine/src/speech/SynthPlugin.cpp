/*
 * Loads the speech plug-in, looks up its entry symbol, and has it make a synthesizer, turning any
 * loading failure into a message.
 */
#include "speech/SynthPlugin.h"

#include "platform/Plugin.h"

namespace qle::speech {

std::unique_ptr<Synthesizer> createSynthesizer(std::string& error) {
    std::string failure;
    const auto create = reinterpret_cast<CreateSynthesizerFn>(
        platform::openPlugin(kSpeechPluginName, kCreateSynthesizerSymbol, failure));
    if (!create) {
        error = "the speech plug-in " + failure;
        return nullptr;
    }
    // A null data folder asks for the system's voice data, and on failure the plug-in writes its
    // reason into error.
    std::unique_ptr<Synthesizer> synthesizer(create(nullptr, &error));
    return synthesizer;
}

} // namespace qle::speech
