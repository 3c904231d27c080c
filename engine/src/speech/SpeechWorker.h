#pragma once
// The thread that synthesises what is to be said and plays it, so the frame never waits for the
// synthesizer. A new utterance interrupts the one being said: the old stream is cancelled at once and the
// synthesizer stops at its next piece.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <SFML/Audio/SoundBuffer.hpp>

#include "speech/Synthesizer.h"

namespace qle::speech {

class SpeechStream;

struct Utterance {
    std::string utf8;
    std::string language;
};

class SpeechWorker {
public:
    explicit SpeechWorker(std::unique_ptr<Synthesizer> synthesizer);
    ~SpeechWorker(); // stops speaking and ends the thread

    // Says utterance after cutting off what is being said.
    void say(Utterance utterance);
    // Stops what is being said at once, without waiting for the worker.
    void cutOff();
    // Stops what is being said and waits until the worker is idle and no stream is left; lets go of the
    // audio output (it may then close).
    void silence();
    // 0-100, applied at once and to everything said later.
    void setVolume(float volume);
    // Something is being synthesised or heard.
    bool busy();
    // When the audio library took the first samples of the latest utterance; the epoch until then.
    std::chrono::steady_clock::time_point lastStartedAt();
    // A failure of the synthesizer since the last call (the caller logs it), else empty.
    std::string takeFailure();

private:
    void run();
    void speak(const Utterance& utterance, uint64_t generation);
    std::shared_ptr<SpeechStream> detachStream();

    std::unique_ptr<Synthesizer> m_synthesizer; // used on the worker thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Utterance> m_pending;
    uint64_t m_generation = 0; // counts utterances and silences: a speaking older than it stops
    bool m_working = false;
    bool m_quit = false;
    std::shared_ptr<SpeechStream> m_stream;
    float m_volume = 100.f;
    std::string m_failure;
    // The audio library closes its output when its last object goes and opens it again for the next one:
    // each line would reopen it (a new wave file, a few milliseconds, a click on some outputs). This empty
    // buffer keeps it open from the first thing said until silence().
    std::optional<sf::SoundBuffer> m_keepOutputOpen;
    std::thread m_thread;
};

} // namespace qle::speech
