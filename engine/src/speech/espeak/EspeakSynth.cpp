// The speech plug-in over espeak-ng: speech synthesised into memory (the library's synchronous mode with a
// sample callback), so the engine plays it through its own audio output at the voice volume.
#include <sys/stat.h>

#include <espeak-ng/espeak_ng.h>

#include "speech/Synthesizer.h"

namespace qle::speech {

namespace {

// Pieces of 60 ms: a short first piece lets playing start soon after the text arrives.
constexpr int kPieceMs = 60;

std::string statusText(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// The library keeps one global state and calls back without a way to tell callers apart beyond user data,
// so the call in progress is kept here (one caller thread, as the interface says).
struct Call {
    Synthesizer::Sink sink;
    void* user;
    bool stopped = false;
};
Call* g_call = nullptr;
bool g_made = false;    // the library's state is global: one synthesizer at a time
bool g_started = false; // the library is started once per process and never ended: in this version its
                        // espeak_ng_Terminate can wait forever for a thread of its own

int onSamples(short* samples, int count, espeak_EVENT*) {
    if (!g_call || !samples || count <= 0) return 0;
    if (!g_call->sink(g_call->user, reinterpret_cast<const int16_t*>(samples), static_cast<size_t>(count))) {
        g_call->stopped = true;
        return 1; // stops the synthesis
    }
    return 0;
}

class EspeakSynthesizer final : public Synthesizer {
public:
    explicit EspeakSynthesizer(unsigned rate) : m_rate(rate) {}
    ~EspeakSynthesizer() override { g_made = false; }

    unsigned sampleRate() const override { return m_rate; }

    bool speak(const std::string& utf8, const std::string& language, Sink sink, void* user,
               std::string& error) override {
        if (language != m_language) {
            const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(language.c_str());
            if (status != ENS_OK) {
                error = "no voice for '" + language + "' (" + statusText(status) + ")";
                return false;
            }
            m_language = language;
        }
        Call call{sink, user};
        g_call = &call;
        const espeak_ng_STATUS status = espeak_ng_Synthesize(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER,
                                                             0, espeakCHARS_UTF8, nullptr, nullptr);
        g_call = nullptr;
        if (status != ENS_OK && !call.stopped) {
            error = statusText(status);
            return false;
        }
        return true;
    }

private:
    unsigned m_rate;
    std::string m_language;
};

bool isFolder(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

} // namespace qle::speech

// espeak_Initialize (the older entry) ends the process when the voice data are missing; the espeak_ng_ calls
// used here report it instead.
extern "C" __attribute__((visibility("default"))) qle::speech::Synthesizer*
quillaneCreateSynthesizer(const char* dataFolder, std::string* error) {
    using namespace qle::speech;
    if (g_made) {
        if (error) *error = "a synthesizer exists already";
        return nullptr;
    }
    if (g_started) {
        if (dataFolder && *dataFolder) {
            if (error) *error = "the synthesizer was started with other voice data";
            return nullptr;
        }
        g_made = true;
        return new EspeakSynthesizer(static_cast<unsigned>(espeak_ng_GetSampleRate()));
    }
    // Given a folder that is not there, the library would fall back to other places without a word.
    if (dataFolder && *dataFolder && !isFolder(dataFolder)) {
        if (error) *error = std::string("no voice data folder ") + dataFolder;
        return nullptr;
    }
    espeak_ng_InitializePath(dataFolder && *dataFolder ? dataFolder : nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kPieceMs, nullptr);
    if (status != ENS_OK) {
        if (error) *error = "the voice data cannot be read (" + statusText(status) + ")";
        return nullptr;
    }
    espeak_SetSynthCallback(&onSamples);
    g_started = g_made = true;
    return new EspeakSynthesizer(static_cast<unsigned>(espeak_ng_GetSampleRate()));
}
