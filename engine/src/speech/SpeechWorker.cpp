/*
 * Runs one worker thread that takes the latest pending utterance, streams it through a fresh
 * SpeechStream and waits for the next one. The frame-side calls say, cutOff and silence, as well
 * as the destructor, all raise m_generation under m_mutex and cancel the current stream. The
 * worker compares the generation it captured when it took the utterance, once before publishing
 * the stream and again before play, so work that is already stale never starts sounding. m_working
 * and the condition variable m_wake let silence wait until the worker has returned from speak.
 */
#include "speech/SpeechWorker.h"

#include "speech/SpeechStream.h"

namespace qle::speech {

SpeechWorker::SpeechWorker(std::unique_ptr<Synthesizer> synthesizer)
    : m_synthesizer(std::move(synthesizer)), m_thread([this] { run(); }) {}

SpeechWorker::~SpeechWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        ++m_generation;
        // Cancelling makes a push blocked on a full queue return false, so speak ends and the loop
        // sees m_quit.
        if (m_stream) m_stream->cancel();
        m_wake.notify_all();
    }
    // The thread is joined first, so that no speak can publish a new stream after detachStream has
    // taken the current one.
    m_thread.join();
    detachStream();
}

void SpeechWorker::say(Utterance utterance) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The buffer is created on the first say and kept until silence.
    if (!m_keepOutputOpen) m_keepOutputOpen.emplace();
    ++m_generation;
    if (m_stream) m_stream->cancel(); // heard no more from now; the worker drops it
    // A newer say replaces an utterance the worker has not yet taken, so only the latest one is
    // spoken.
    m_pending = std::move(utterance);
    m_wake.notify_all();
}

void SpeechWorker::cutOff() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    // No notify is needed, since the worker only waits for a pending utterance or quit, and
    // neither has been added.
    m_pending.reset();
    if (m_stream) m_stream->cancel();
}

void SpeechWorker::silence() {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_generation;
    m_pending.reset();
    if (m_stream) m_stream->cancel();
    // The cancel above makes the synthesizer stop at its next piece, so this wait ends once speak
    // returns.
    m_wake.wait(lock, [this] { return !m_working; });
    std::shared_ptr<SpeechStream> stream = std::move(m_stream);
    lock.unlock();
    stream.reset(); // stops the streaming thread outside the lock
    // Released after the stream is gone, so this empty buffer is the audio library's last object,
    // and dropping it lets the output close.
    m_keepOutputOpen.reset();
}

void SpeechWorker::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    if (m_stream) m_stream->setVolume(volume);
}

bool SpeechWorker::busy() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pending utterance counts as busy even before the worker has picked it up.
    return m_working || m_pending || (m_stream && m_stream->getStatus() == sf::SoundSource::Playing);
}

std::chrono::steady_clock::time_point SpeechWorker::lastStartedAt() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stream ? m_stream->firstSamplesAt() : std::chrono::steady_clock::time_point{};
}

std::string SpeechWorker::takeFailure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_failure);
}

std::shared_ptr<SpeechStream> SpeechWorker::detachStream() {
    std::shared_ptr<SpeechStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stream = std::move(m_stream);
    }
    // Cancelled outside the lock, and handed back so that the caller chooses the thread on which
    // destroying it stops the streaming thread.
    if (stream) stream->cancel();
    return stream;
}

void SpeechWorker::run() {
    for (;;) {
        Utterance utterance;
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Marks idle and wakes a silence that waits for exactly this.
            m_working = false;
            m_wake.notify_all();
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit) return;
            utterance = std::move(*m_pending);
            m_pending.reset();
            // Captured under the same lock that took the utterance, so any say, cutOff or silence
            // after this point makes it stale.
            generation = m_generation;
            m_working = true;
        }
        detachStream().reset(); // the one cut off: stopped here, off the frame
        speak(utterance, generation);
    }
}

void SpeechWorker::speak(const Utterance& utterance, uint64_t generation) {
    // Built outside the lock, because creating the stream need not block the frame-side calls.
    auto stream = std::make_shared<SpeechStream>(m_synthesizer->sampleRate());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation) return; // cut off before it began
        stream->setVolume(m_volume);
        m_stream = stream;
    }
    // The sink is a plain function pointer, so the lambda captures nothing and receives its state
    // through the user pointer.
    struct Call {
        SpeechWorker& worker;
        SpeechStream& stream;
        uint64_t generation;
        bool started;
    } call{*this, *stream, generation, false};
    auto sink = [](void* user, const int16_t* samples, size_t count) {
        Call& c = *static_cast<Call*>(user);
        // A false result from push means the stream was cancelled, and returning false stops the
        // synthesizer.
        if (!c.stream.push(samples, count)) return false;
        if (!c.started) {
            std::lock_guard<std::mutex> lock(c.worker.m_mutex);
            // Checked under the lock that say and cutOff hold, so play starts only while this
            // utterance is still the latest.
            if (c.generation != c.worker.m_generation) return false;
            c.stream.play(); // the streaming thread waits for the pieces that follow
            c.started = true;
        }
        return true;
    };
    std::string error;
    const bool spoken = m_synthesizer->speak(utterance.utf8, utterance.language, sink, &call, error);
    // Called even on failure or cut-off, so that onGetData ends once the queue drains instead of
    // waiting for more pieces.
    stream->finish();
    if (!spoken) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An earlier failure not yet taken is overwritten.
        m_failure = error;
    }
}

} // namespace qle::speech
