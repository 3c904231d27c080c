#include "quillane/Movie.h"

#include <deque>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "movie/MovieAudio.h"
#include "movie/MovieDecoder.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "support/LibraryLog.h"
#include "support/NHelper.h"

namespace qle {

namespace {
constexpr size_t kPicturesAhead = 2; // decoded pictures kept ready
constexpr double kSoundAhead = 0.5;  // seconds of sound kept queued
// Compressed pictures read ahead while looking for sound: files that interleave sound far from its
// pictures need many, and a damaged one must not make the queue grow without end.
constexpr size_t kMaxPacketsAhead = 1000;

// The engine clock: a recorded or replayed play drives it, and the movie's pictures must follow it too.
double steadySeconds() {
    return static_cast<double>(platform::nowMs()) / 1000.0;
}
} // namespace

struct Movie::Impl {
    std::unique_ptr<movie::MovieDecoder> decoder; // made when a file is opened
    std::unique_ptr<movie::MovieAudio> audio;
    std::deque<movie::Picture> pictures;
    sf::Texture texture;
    sf::Sprite sprite;
    Status status = Stopped;
    bool opened = false;
    bool finished = false;
    bool noMorePictures = false;
    double wallBase = 0; // steady seconds at movie time 0
    double pausedAt = 0;

    void sound(const int16_t* samples, size_t count) {
        if (audio) audio->push(samples, count);
    }
    movie::MovieDecoder::SoundSink sink() {
        return [this](const int16_t* s, size_t n) { sound(s, n); };
    }
    bool decodePicture() {
        movie::Picture p;
        if (!decoder || !decoder->nextPicture(p, sink())) {
            noMorePictures = true;
            return false;
        }
        pictures.push_back(std::move(p));
        return true;
    }
    // A driven clock leads instead: the sound device's position is the one time a replay cannot repeat.
    bool audioLeads() {
        return audio && !platform::clockIsDriven() && audio->getStatus() == sf::SoundSource::Playing;
    }
    // Movie time: the sound's playing position without the silence played while the decoder was late;
    // the steady clock, kept in step with it, when there is no sound playing.
    double clock() {
        if (status == Paused) return pausedAt - wallBase;
        if (audioLeads()) {
            const double t = audio->getPlayingOffset().asSeconds() - audio->silenceSeconds();
            wallBase = steadySeconds() - t;
            return t;
        }
        return steadySeconds() - wallBase;
    }
    void fill() {
        while (!noMorePictures && pictures.size() < kPicturesAhead && decodePicture()) {
        }
        if (!decoder) return;
        while (audio && !decoder->readAll() && decoder->queuedPackets() < kMaxPacketsAhead &&
               audio->bufferedSeconds() < kSoundAhead)
            decoder->readPacket(sink());
        if (audio && (decoder->readAll() || noMorePictures)) audio->finish();
    }
    void show(const movie::Picture& p) { texture.update(p.rgba.data()); }
};

Movie::Movie() : d(std::make_unique<Impl>()) {}
Movie::~Movie() = default;

bool Movie::openFromFile(const std::string& path) {
    d = std::make_unique<Impl>();
    std::string error;
    d->decoder = movie::MovieDecoder::create(error);
    if (d->decoder) d->decoder->setLibraryLog(&logLibraryText);
    if (!d->decoder || !d->decoder->open(path, error)) {
        NHelper::OutputDebugStringN(Severity::error, L"[Movie::openFromFile] ERROR. %s: %s \n",
                                    NHelper::s2ws(path).c_str(), NHelper::s2ws(error).c_str());
        d = std::make_unique<Impl>();
        return false;
    }
    if (!d->texture.create(d->decoder->width(), d->decoder->height())) {
        NHelper::OutputDebugStringN(Severity::error, L"[Movie::openFromFile] ERROR. no texture of %ix%i \n",
                                    static_cast<int>(d->decoder->width()),
                                    static_cast<int>(d->decoder->height()));
        d = std::make_unique<Impl>();
        return false;
    }
    d->sprite.setTexture(d->texture, true);
    // Without a sound device the sound track is left out and the steady clock leads the picture: the
    // audio library's stream would never ask for the sound, and the movie would never end.
    if (d->decoder->hasAudio() && platform::audioDeviceAvailable() && !platform::audioDeviceLost())
        d->audio = std::make_unique<movie::MovieAudio>(d->decoder->channels(), d->decoder->sampleRate());
    d->opened = true;
    return true;
}

sf::Vector2u Movie::getSize() const {
    if (!d->decoder) return {0, 0};
    return {d->decoder->width(), d->decoder->height()};
}

void Movie::fit(float x, float y, float width, float height) {
    const sf::Vector2u size = getSize();
    if (size.x == 0 || size.y == 0) return;
    d->sprite.setPosition(x, y);
    d->sprite.setScale(width / static_cast<float>(size.x), height / static_cast<float>(size.y));
}

void Movie::play() {
    if (!d->opened || d->finished || d->status == Playing) return;
    if (d->status == Paused) {
        d->wallBase += steadySeconds() - d->pausedAt;
    } else {
        d->fill(); // the first picture and some sound are ready before the clock starts
        d->wallBase = steadySeconds();
    }
    d->status = Playing;
    if (d->audio) d->audio->play();
    update();
}

void Movie::pause() {
    if (d->status != Playing) return;
    (void)d->clock(); // brings the steady clock in step with the sound
    d->pausedAt = steadySeconds();
    d->status = Paused;
    if (d->audio) d->audio->pause();
}

void Movie::stop() {
    d->status = Stopped;
    d->finished = true;
    if (d->audio) d->audio->stop();
}

void Movie::update() {
    if (d->status != Playing) return;
    if (d->audio && platform::audioDeviceLost()) {
        // The stream would never ask for the rest of the sound: the steady clock, kept in step with the
        // sound until now, leads the pictures to the end.
        d->audio->stop();
        d->audio.reset();
    }
    const double now = d->clock();
    const movie::Picture* due = nullptr;
    movie::Picture current;
    while (true) {
        if (d->pictures.empty() && !d->noMorePictures) d->decodePicture();
        if (d->pictures.empty() || d->pictures.front().time > now) break;
        current = std::move(d->pictures.front()); // only the newest due picture is uploaded
        d->pictures.pop_front();
        due = &current;
    }
    if (due) d->show(*due);
    d->fill();
    // A driven clock ends the movie with its last picture: when the device drains the sound is real time.
    const bool soundDone =
        !d->audio || platform::clockIsDriven() || (d->audio->drained() && !d->audioLeads());
    if (d->noMorePictures && d->pictures.empty() && soundDone) {
        d->status = Stopped;
        d->finished = true;
    }
}

Movie::Status Movie::getStatus() const {
    return d->status;
}

float Movie::getPlayingOffset() const {
    return d->status == Stopped ? 0.f : static_cast<float>(d->clock());
}

const sf::Texture& Movie::getCurrentImage() const {
    return d->texture;
}

bool Movie::hasAudio() const {
    return d->decoder && d->decoder->hasAudio();
}

bool Movie::advanceOneFrame() {
    if (!d->opened) return false;
    if (d->pictures.empty() && !d->noMorePictures) d->decodePicture();
    if (d->audio && d->status != Playing) d->audio->clearQueue(); // nobody listens while stepping
    if (d->pictures.empty()) return false;
    d->show(d->pictures.front());
    d->pictures.pop_front();
    return true;
}

void Movie::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (d->opened) target.draw(d->sprite, states);
}

} // namespace qle
