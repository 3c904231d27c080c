#pragma once
// Speech played while it is synthesised: the synthesizer's thread pushes pieces of samples, the audio
// library's streaming thread takes them. Playing can so start with the first piece, long before a long line
// is synthesised to its end.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include <SFML/Audio/SoundStream.hpp>

namespace qle::speech {

class SpeechStream : public sf::SoundStream {
public:
    explicit SpeechStream(unsigned sampleRate);
    ~SpeechStream() override;

    // Queues samples; waits while more than kAheadSeconds are queued (a long text takes no more memory
    // than that). False once cancelled: the synthesis should stop.
    bool push(const int16_t* samples, size_t count);
    // No more samples will come: the stream ends after the queued ones.
    void finish();
    // Stops taking and giving samples at once (any thread); stop() may then be called without waiting on
    // the synthesizer.
    void cancel();
    // When the audio library first took samples (the moment speaking starts); the epoch until then.
    std::chrono::steady_clock::time_point firstSamplesAt() const;

    static constexpr double kAheadSeconds = 2.0;

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time) override {} // speech is never positioned

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<int16_t>> m_queue;
    size_t m_queued = 0;
    size_t m_limit;
    bool m_finished = false;
    bool m_cancelled = false;
    std::vector<int16_t> m_playing; // the piece the audio library reads from
    std::chrono::steady_clock::time_point m_firstSamplesAt{};
};

} // namespace qle::speech
