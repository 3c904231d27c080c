#pragma once
// Sound files the audio library does not read, played through a decoder plug-in: MP3 and Opus through the
// sound decoder (libmpg123, libopusfile), AAC/M4A and whatever else FFmpeg decodes through the movie
// decoder. Music streams from it, sound effects and voices are decoded whole into a buffer. Ogg Vorbis, WAV
// and FLAC stay with the audio library. Each plug-in is loaded on first need. Trouble part-way through a
// file (damaged data skipped, a file cut short) is logged as a warning naming the file; what did decode
// plays.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SFML/Audio/SoundStream.hpp>

namespace sf {
class InputStream;
class SoundBuffer;
} // namespace sf

namespace qle::movie {

class AudioDecoder;
class StreamSource;

// True when the first bytes of stream are Ogg Vorbis, WAV or FLAC (the audio library's own formats). The
// stream is left at its start.
bool audioLibraryFormat(sf::InputStream& stream);
bool audioLibraryFormat(const std::string& head);

// Decodes the whole of stream into buffer (at most kMaxDecodedSeconds; longer sounds are cut, logged).
// False with a reason when nothing decodes. name: the file for the log (empty: a package entry's own name).
bool decodeToBuffer(sf::InputStream& stream, sf::SoundBuffer& buffer, std::string& error,
                    const std::string& name = {});
// The sound's length in microseconds, as the file declares it or else counted by decoding; -1 with a reason
// when it does not decode.
int64_t decodedLength(sf::InputStream& stream, std::string& error);
// True when stream decodes to at least one sample (the checker's probe).
bool decodable(sf::InputStream& stream, std::string& error);

// A sound effect or voice longer than this is cut: decoded whole it would take memory without bound. At a
// high sample rate the sample count caps it sooner (10 minutes of 48 kHz stereo: 115 MB).
constexpr int64_t kMaxDecodedSeconds = 600;
constexpr size_t kMaxDecodedSamples = 600 * 48000 * 2;

// Music streamed from the decoder. The stream it reads must live as long as the music (it is shared).
class DecodedMusic : public sf::SoundStream {
public:
    DecodedMusic();
    ~DecodedMusic() override;

    // name: the file for the log (empty: a package entry's own name).
    bool open(std::shared_ptr<sf::InputStream> stream, std::string& error, const std::string& name = {});
    // The declared length, or the counted one; 0 when unknown.
    int64_t durationMicroseconds() const { return m_duration; }

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time offset) override;

private:
    std::mutex m_mutex; // the streaming thread reads while the engine may seek
    std::shared_ptr<sf::InputStream> m_stream;
    std::unique_ptr<StreamSource> m_source;
    std::unique_ptr<AudioDecoder> m_decoder;
    std::vector<int16_t> m_chunk;
    int64_t m_duration = 0;
    bool m_troubleLogged = false;
    std::string m_name;
};

} // namespace qle::movie
