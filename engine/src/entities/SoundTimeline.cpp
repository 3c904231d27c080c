#include "entities/SoundTimeline.h"

#include <algorithm>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/FileInputStream.hpp>

#include "movie/DecodedSound.h"
#include "platform/Clock.h"

namespace qle {

namespace {
// The file reader only decodes headers here: it makes no audio object and never touches the device. In
// microseconds first: a header may claim more samples than 32-bit milliseconds hold.
int64_t lengthMs(const sf::InputSoundFile& file) {
    return static_cast<int64_t>(file.getDuration().asMicroseconds() / 1000);
}
} // namespace

bool SoundTimeline::open(const std::string& file) {
    stop();
    sf::FileInputStream in;
    if (!in.open(file)) {
        m_failure = "cannot be opened";
        return false;
    }
    return open(in);
}

bool SoundTimeline::open(sf::InputStream& stream) {
    stop();
    m_failure.clear();
    if (!movie::audioLibraryFormat(stream)) {
        const int64_t length = movie::decodedLength(stream, m_failure);
        if (length < 0) return false;
        m_lengthMs = length / 1000;
        return true;
    }
    sf::InputSoundFile reader;
    if (!reader.openFromStream(stream)) {
        m_failure = "the audio library cannot read it";
        return false;
    }
    m_lengthMs = lengthMs(reader);
    return true;
}

void SoundTimeline::setLength(int64_t microseconds) {
    stop();
    m_lengthMs = microseconds / 1000;
}

void SoundTimeline::play() {
    m_startMs = platform::nowMs();
    m_started = true;
}

void SoundTimeline::stop() {
    m_started = false;
}

int64_t SoundTimeline::elapsedMs() const {
    const int64_t elapsed = platform::nowMs() - m_startMs;
    return elapsed > 0 ? elapsed : 0;
}

bool SoundTimeline::playing() const {
    // An empty sound never plays, looping or not (as the audio library's sources).
    return m_started && m_lengthMs > 0 && (m_loop || elapsedMs() < m_lengthMs);
}

void SoundTimeline::seek(double seconds) {
    if (!m_started || m_lengthMs <= 0) return;
    const int64_t ms = std::clamp(static_cast<int64_t>(seconds * 1000.0), int64_t{0}, m_lengthMs);
    m_startMs = platform::nowMs() - ms;
}

double SoundTimeline::offsetSeconds() const {
    if (!playing()) return 0;
    return static_cast<double>(elapsedMs() % m_lengthMs) / 1000.0;
}

} // namespace qle
