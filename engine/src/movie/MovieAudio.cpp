/*
 * Feeds a movie's decoded sound to SFML's streaming thread. The decoder side pushes samples, marks
 * the end or clears the queue, and onGetData hands out up to 50 ms per call; one mutex guards all
 * of it. When the queue runs dry before finish, silence is handed out and counted, so the movie
 * clock can subtract it.
 */
#include "movie/MovieAudio.h"

#include <algorithm>

namespace qle::movie {

MovieAudio::MovieAudio(unsigned channels, unsigned sampleRate) : m_channels(channels), m_rate(sampleRate) {
    initialize(channels, sampleRate);
}

MovieAudio::~MovieAudio() {
    stop(); // the streaming thread must end before the queue goes
}

void MovieAudio::push(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.insert(m_queue.end(), samples, samples + count);
}

void MovieAudio::finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
}

void MovieAudio::clearQueue() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

double MovieAudio::bufferedSeconds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second holds channels times rate samples: stereo at 48000 Hz with 96000 queued samples
    // gives 1.0.
    return static_cast<double>(m_queue.size()) / (m_channels * m_rate);
}

double MovieAudio::silenceSeconds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<double>(m_silence) / (m_channels * m_rate);
}

bool MovieAudio::drained() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended && m_queue.empty();
}

bool MovieAudio::onGetData(Chunk& data) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t want = m_channels * m_rate / 20; // 50 ms a chunk
    if (m_queue.empty()) {
        // Returning false ends the stream; that happens only after finish, once the queue is
        // empty.
        if (m_ended) return false;
        // The decoder is late: play a short silence rather than ending the stream.
        m_chunk.assign(want / 2, 0);
        m_silence += m_chunk.size();
    } else {
        const size_t n = std::min(want, m_queue.size());
        m_chunk.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // m_chunk is a member, so the samples stay valid after the lock is released, until the next
    // call.
    data.samples = m_chunk.data();
    data.sampleCount = m_chunk.size();
    return true;
}

} // namespace qle::movie
