#pragma once
// The sound track of a movie: decoded samples wait in a queue that SFML's streaming thread drains. When the
// decoder falls behind, the stream plays silence instead of ending, and remembers how much, so the movie's
// clock can leave that silence out.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include <SFML/Audio/SoundStream.hpp>

namespace qle::movie {

class MovieAudio : public sf::SoundStream {
public:
    MovieAudio(unsigned channels, unsigned sampleRate);
    ~MovieAudio() override;

    void push(const int16_t* samples, size_t count);
    // No more samples will come: the stream ends once the queue is empty.
    void finish();
    void clearQueue();
    // Seconds of sound queued and not yet handed to the output.
    double bufferedSeconds();
    // Seconds of silence handed out while the queue was empty.
    double silenceSeconds();
    bool drained();

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time) override {}

private:
    std::mutex m_mutex;
    std::deque<int16_t> m_queue;
    std::vector<int16_t> m_chunk;
    uint64_t m_silence = 0; // samples (all channels)
    bool m_ended = false;
    unsigned m_channels;
    unsigned m_rate;
};

} // namespace qle::movie
