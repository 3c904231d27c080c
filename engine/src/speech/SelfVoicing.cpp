#include "speech/SelfVoicing.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/AudioDevice.h"
#include "speech/SpeechText.h"
#include "speech/SpeechWorker.h"
#include "speech/SynthPlugin.h"
#include "support/NHelper.h"

namespace qle::speech {

namespace {

struct State {
    bool on = false;
    std::string language = "en";
    bool lineVoiced = false;  // a recorded voice started: the next line is its own
    bool unavailable = false; // told once why nothing can be said; silent from then on
    float volume = 100.f;
    std::unique_ptr<SpeechWorker> worker;
};

// Made once and never destroyed: the worker's thread must not meet static destruction. At exit the worker
// is silenced first (stopAtExit), so no stream is left playing into an audio output that goes away.
State& state() {
    static State* s = new State;
    return *s;
}

void stopAtExit() {
    stopSpeaking();
}

void giveUp(const std::wstring& why) {
    State& s = state();
    s.unavailable = true;
    NHelper::OutputDebugStringN(Severity::warning, L"WARNING. (selfVoicing) %s: nothing is spoken \n",
                                why.c_str());
}

// The worker, made with the first thing to say; false (told once) when nothing can be said.
bool ready() {
    State& s = state();
    if (s.unavailable) return false;
    if (platform::playingSilently()) {
        giveUp(L"sound is off (a replay at full speed)");
        return false;
    }
    if (!platform::audioDeviceAvailable() || platform::audioDeviceLost()) {
        if (s.worker) s.worker->cutOff();
        giveUp(L"no audio device");
        return false;
    }
    if (s.worker) return true;
    std::string error;
    std::unique_ptr<Synthesizer> synthesizer = createSynthesizer(error);
    if (!synthesizer) {
        giveUp(NHelper::s2ws(error));
        return false;
    }
    s.worker = std::make_unique<SpeechWorker>(std::move(synthesizer));
    s.worker->setVolume(s.volume);
    std::atexit(stopAtExit);
    return true;
}

// language: the voice to use; empty: the text's own (kana or kanji) or the game's.
void say(const std::wstring& text, const std::string& forced = "") {
    State& s = state();
    if (!s.on) return;
    const std::string utf8 = speakableText(text);
    if (utf8.empty()) return;
    // Logged whether or not it can be heard, so a tester on a machine without sound reads what a player
    // would have heard.
    const std::string language = forced.empty() ? languageOf(text, s.language) : forced;
    NHelper::OutputDebugStringN(Severity::info, L"(selfVoicing) says [%s] %s \n",
                                NHelper::s2ws(language).c_str(), NHelper::s2ws(utf8).c_str());
    if (!ready()) return;
    const std::string failure = s.worker->takeFailure();
    if (!failure.empty())
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. (selfVoicing) %s \n",
                                    NHelper::s2ws(failure).c_str());
    s.worker->say({utf8, language});
}

} // namespace

void setSelfVoicing(bool on) {
    State& s = state();
    if (s.on == on) return;
    if (!on && s.worker) s.worker->cutOff();
    s.on = on;
    s.lineVoiced = false;
    NHelper::OutputDebugStringN(Severity::info, on ? L"(selfVoicing) on \n" : L"(selfVoicing) off \n");
}

bool selfVoicing() {
    return state().on;
}

void setDefaultLanguage(const std::string& language) {
    if (validLanguageName(language)) {
        state().language = language;
        return;
    }
    NHelper::OutputDebugStringN(Severity::warning,
                                L"WARNING. (selfVoicing) language '%s' refused: the voice stays 'en' \n",
                                NHelper::s2ws(language).c_str());
    state().language = "en";
}

void speakLine(const std::wstring& speaker, const std::wstring& text, const std::string& language) {
    State& s = state();
    if (!s.on) return;
    if (s.lineVoiced) {
        s.lineVoiced = false;
        NHelper::OutputDebugStringN(Severity::info,
                                    L"(selfVoicing) the line is left to its recorded voice \n");
        return;
    }
    say(speaker.empty() ? text : speaker + L". " + text, validLanguageName(language) ? language : "");
}

void speakMessage(const std::wstring& text) {
    say(text);
}

void speakFocusCaption(const std::wstring& caption) {
    say(caption);
}

void recordedVoiceStarted(bool forNextLine) {
    State& s = state();
    if (!s.on) return;
    s.lineVoiced = forNextLine;
    if (s.worker) s.worker->cutOff();
}

void setSpeechVolume(float volume) {
    State& s = state();
    volume = std::clamp(volume, 0.f, 100.f);
    if (volume == s.volume) return;
    s.volume = volume;
    if (s.worker) s.worker->setVolume(volume);
}

void stopSpeaking() {
    if (State& s = state(); s.worker) s.worker->silence();
}

bool speaking() {
    const State& s = state();
    return s.worker && s.worker->busy();
}

std::chrono::steady_clock::time_point speakingStartedAt() {
    const State& s = state();
    return s.worker ? s.worker->lastStartedAt() : std::chrono::steady_clock::time_point{};
}

} // namespace qle::speech
