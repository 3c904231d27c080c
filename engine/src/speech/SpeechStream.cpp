/*
 * A bounded queue of sample pieces between two threads: push runs on the synthesizer's thread and
 * blocks while the queue is full, and onGetData runs on the audio library's streaming thread and
 * blocks until a piece arrives, the input is finished or the stream is cancelled. Both sides share
 * one mutex and one condition variable, and every change of state wakes all waiters. cancel must
 * come before stop, so that a streaming thread waiting in onGetData wakes and returns false.
 */
#include "speech/SpeechStream.h"

namespace qle::speech {

// The limit is counted in samples of one channel: at 22050 Hz, 2.0 seconds gives 44100 samples.
SpeechStream::SpeechStream(unsigned sampleRate) : m_limit(static_cast<size_t>(kAheadSeconds * sampleRate)) {
    initialize(1, sampleRate);
}

SpeechStream::~SpeechStream() {
    // Without this, stop could wait forever on a streaming thread that is blocked in onGetData for
    // a piece that never comes.
    cancel();
    stop(); // the streaming thread must end before the queue goes
}

bool SpeechStream::push(const int16_t* samples, size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A piece is let in whenever the count is below the limit, so the queue may run past it by up
    // to one piece: 44000 queued plus 2000 pushed gives 46000.
    m_changed.wait(lock, [this] { return m_cancelled || m_queued < m_limit; });
    if (m_cancelled) return false;
    m_queue.emplace_back(samples, samples + count);
    m_queued += count;
    m_changed.notify_all();
    return true;
}

void SpeechStream::finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

void SpeechStream::cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

std::chrono::steady_clock::time_point SpeechStream::firstSamplesAt() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstSamplesAt;
}

// Runs on the audio library's streaming thread, which may wait here for the synthesizer.
bool SpeechStream::onGetData(Chunk& data) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_cancelled || m_finished || !m_queue.empty(); });
    // A finished stream ends only once its queue is empty, while a cancelled one drops whatever is
    // still queued.
    if (m_cancelled || m_queue.empty()) return false;
    // The piece is moved into m_playing so its samples stay alive after the lock is released,
    // while the library reads them through data.
    m_playing = std::move(m_queue.front());
    m_queue.pop_front();
    m_queued -= m_playing.size();
    // The default time point means "not yet set", so only the first piece handed out records the
    // time.
    if (m_firstSamplesAt == std::chrono::steady_clock::time_point{})
        m_firstSamplesAt = std::chrono::steady_clock::now();
    // Wakes a push that is blocked on the limit, now that this piece's samples are no longer
    // counted.
    m_changed.notify_all();
    data.samples = m_playing.data();
    data.sampleCount = m_playing.size();
    return true;
}

} // namespace qle::speech
