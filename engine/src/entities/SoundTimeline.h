#pragma once
// A sound played without a sound device: nothing is heard and no audio object is made, but the sound
// plays for its length (looping when asked) on the engine's clock, so whatever waits for it behaves as with
// sound: auto reading holds for a voice, a music ends or loops, fades change its volume. With a device it
// runs beside the audio object, so a sound goes on silently, where it was, when the device is lost.
#include <cstdint>
#include <string>

namespace sf {
class InputStream;
}

namespace qle {

class SoundTimeline {
public:
    // Reads the length of the sound file from its header (formats of the audio library) or through the
    // decoder plug-in (others); false, with failure() saying why, when it cannot be read as sound (as it
    // would not play with a device). Stops what played.
    bool open(const std::string& file);
    bool open(sf::InputStream& stream);
    const std::string& failure() const { return m_failure; }
    // The length of a sound the audio library has opened. Stops what played.
    void setLength(int64_t microseconds);
    // Plays from the start (again, when it plays).
    void play();
    void stop();
    bool playing() const;
    // Seconds into the sound (0 when stopped).
    double offsetSeconds() const;
    // Moves a playing sound to seconds into it (within its length).
    void seek(double seconds);
    double lengthSeconds() const { return static_cast<double>(m_lengthMs) / 1000.0; }
    void setLoop(bool loop) { m_loop = loop; }
    bool loop() const { return m_loop; }
    void setVolume(float volume) { m_volume = volume; }
    float volume() const { return m_volume; }

private:
    int64_t elapsedMs() const;

    std::string m_failure;
    int64_t m_lengthMs = 0;
    int64_t m_startMs = 0;
    bool m_started = false;
    bool m_loop = false;
    float m_volume = 100.f;
};

} // namespace qle
