#include "movie/DecodedSound.h"

#include <algorithm>
#include <cstring>

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/InputStream.hpp>

#include "movie/MovieDecoder.h"
#include "resources/NStream.h"
#include "support/LibraryLog.h"
#include "support/NHelper.h"

namespace qle::movie {

// The decoder's view of an sf::InputStream (a package entry or a loose file).
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(sf::InputStream& stream) : m_stream(stream) {}
    int64_t read(void* data, int64_t size) override { return m_stream.read(data, size); }
    int64_t seek(int64_t position) override { return m_stream.seek(position); }
    int64_t size() override { return m_stream.getSize(); }

private:
    sf::InputStream& m_stream;
};

namespace {

bool startsWith(const std::string& text, const char* prefix, size_t at = 0) {
    const size_t n = std::strlen(prefix);
    return text.size() >= at + n && text.compare(at, n, prefix) == 0;
}

// The file's first bytes tell which decoder reads it (MP3 and Opus need no FFmpeg).
SoundCodec codecOf(StreamSource& source) {
    char head[64];
    source.seek(0);
    const int64_t got = source.read(head, sizeof head);
    return soundCodecOf(std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0));
}

// A decoder open on source, or null with a reason.
std::unique_ptr<AudioDecoder> openDecoder(StreamSource& source, std::string& error) {
    const SoundCodec codec = codecOf(source);
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::create(codec, error);
    if (!decoder) return nullptr;
    decoder->setLibraryLog(&logLibraryText);
    source.seek(0); // the decoders take the stream's position for the file's start
    if (!decoder->open(source, error)) {
        if (codec != SoundCodec::other) error = std::string(soundCodecLibrary(codec)) + ": " + error;
        return nullptr;
    }
    return decoder;
}

constexpr size_t kChunkFrames = 4096;

// The file a stream reads, for the log: a package entry knows its name, a loose file is named by the caller.
std::string nameOf(sf::InputStream& stream, const std::string& given) {
    if (!given.empty()) return given;
    const auto* entry = dynamic_cast<const NStream*>(&stream);
    return entry && !entry->name().empty() ? entry->name() : std::string("a sound file");
}

// Damaged data the decoder skipped or a file that ended early: a warning with the file's name; what decoded
// plays on.
void reportTrouble(const AudioDecoder& decoder, const std::string& name) {
    const std::string trouble = decoder.trouble();
    if (!trouble.empty())
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. (sound) %s: %s \n",
                                    NHelper::s2ws(name).c_str(), NHelper::s2ws(trouble).c_str());
}

// Decodes to the end, counting.
int64_t countMicroseconds(AudioDecoder& decoder) {
    std::vector<int16_t> chunk(kChunkFrames * decoder.channels());
    int64_t frames = 0;
    while (const size_t got = decoder.read(chunk.data(), chunk.size()))
        frames += static_cast<int64_t>(got / decoder.channels());
    return frames * 1000000 / decoder.sampleRate();
}

} // namespace

bool audioLibraryFormat(const std::string& head) {
    if (startsWith(head, "OggS")) return head.find("\x01vorbis") != std::string::npos;
    return (startsWith(head, "RIFF") && startsWith(head, "WAVE", 8)) || startsWith(head, "fLaC");
}

bool audioLibraryFormat(sf::InputStream& stream) {
    std::string head(64, '\0');
    stream.seek(0);
    const sf::Int64 got = stream.read(head.data(), static_cast<sf::Int64>(head.size()));
    stream.seek(0);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return audioLibraryFormat(head);
}

bool decodeToBuffer(sf::InputStream& stream, sf::SoundBuffer& buffer, std::string& error,
                    const std::string& name) {
    StreamSource source(stream);
    const std::unique_ptr<AudioDecoder> decoder = openDecoder(source, error);
    if (!decoder) return false;
    const size_t frameSize = decoder->channels();
    const size_t limit = std::min(static_cast<size_t>(kMaxDecodedSeconds) * decoder->sampleRate() * frameSize,
                                  kMaxDecodedSamples);
    std::vector<int16_t> samples;
    // The declared length (a hint, never trusted beyond the limit) saves growing the buffer step by step.
    const int64_t declared = decoder->durationMicroseconds();
    if (declared > 0 && declared / 1000000 < kMaxDecodedSeconds)
        samples.reserve(std::min(limit, static_cast<size_t>(declared / 1000 + 100) * decoder->sampleRate() /
                                            1000 * frameSize));
    while (samples.size() < limit) {
        const size_t at = samples.size();
        samples.resize(at + std::min(kChunkFrames * frameSize, limit - at));
        const size_t got = decoder->read(samples.data() + at, samples.size() - at);
        samples.resize(at + got);
        if (got == 0) break;
    }
    if (samples.size() >= limit)
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (decodeToBuffer) sound cut after %i seconds \n",
                                    static_cast<int>(limit / frameSize / decoder->sampleRate()));
    reportTrouble(*decoder, nameOf(stream, name));
    if (samples.empty()) {
        error = "no sound decodes from it";
        return false;
    }
    if (!buffer.loadFromSamples(samples.data(), samples.size(), decoder->channels(), decoder->sampleRate())) {
        error = "the audio library refused its samples";
        return false;
    }
    return true;
}

int64_t decodedLength(sf::InputStream& stream, std::string& error) {
    StreamSource source(stream);
    const std::unique_ptr<AudioDecoder> decoder = openDecoder(source, error);
    if (!decoder) return -1;
    if (decoder->durationMicroseconds() > 0) return decoder->durationMicroseconds();
    const int64_t counted = countMicroseconds(*decoder);
    if (counted > 0) return counted;
    error = "no sound decodes from it";
    return -1;
}

bool decodable(sf::InputStream& stream, std::string& error) {
    StreamSource source(stream);
    const std::unique_ptr<AudioDecoder> decoder = openDecoder(source, error);
    if (!decoder) return false;
    std::vector<int16_t> chunk(kChunkFrames * decoder->channels());
    if (decoder->read(chunk.data(), chunk.size()) > 0) return true;
    error = "no sound decodes from it";
    return false;
}

DecodedMusic::DecodedMusic() = default;

DecodedMusic::~DecodedMusic() {
    stop(); // the streaming thread must end before the decoder goes
}

bool DecodedMusic::open(std::shared_ptr<sf::InputStream> stream, std::string& error,
                        const std::string& name) {
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decoder.reset();
    m_stream = std::move(stream);
    m_source = std::make_unique<StreamSource>(*m_stream);
    m_decoder = openDecoder(*m_source, error);
    if (!m_decoder) return false;
    m_troubleLogged = false;
    m_name = nameOf(*m_stream, name);
    m_duration = m_decoder->durationMicroseconds();
    if (m_duration <= 0) {
        // The file declares no length: counted by decoding it once, then read again from the start.
        m_duration = countMicroseconds(*m_decoder);
        m_decoder = openDecoder(*m_source, error);
        if (!m_decoder) return false;
    }
    initialize(m_decoder->channels(), m_decoder->sampleRate());
    return true;
}

bool DecodedMusic::onGetData(Chunk& data) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_decoder) return false;
    m_chunk.resize(kChunkFrames * m_decoder->channels());
    const size_t got = m_decoder->read(m_chunk.data(), m_chunk.size());
    data.samples = m_chunk.data();
    data.sampleCount = got;
    if (got == 0 && !m_troubleLogged) {
        m_troubleLogged = true; // once per file: a looping track ends on every pass
        reportTrouble(*m_decoder, m_name);
    }
    return got > 0;
}

void DecodedMusic::onSeek(sf::Time offset) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_decoder && !m_decoder->seek(offset.asMicroseconds()))
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (DecodedMusic::onSeek) the music cannot be positioned \n");
}

} // namespace qle::movie
