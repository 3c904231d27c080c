#pragma once
// Movie, exported by libEngine.so for hosts that play movies themselves; the engine's movie entity uses it.
// Movie: a small movie player over FFmpeg. It opens a file, reports the picture size, fits the picture into
// a rectangle, plays video with its sound and draws the current picture. Decoding runs on the caller's thread
// in update(); the sound plays through an SFML sound stream whose clock leads the picture (without a sound
// track, or without a sound device, a steady clock does and the sound is left out). A file that stops
// decoding part-way ends the movie: the status becomes Stopped, so whoever waits for the end is released.
#include <memory>
#include <string>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include "quillane/Export.h"

namespace qle {

class QL_CLASS_EXPORT Movie : public sf::Drawable {
public:
    enum Status { Stopped, Paused, Playing };

    Movie();
    ~Movie() override;
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Opens a movie file (UTF-8 path). False, with a log line, when it has no decodable video stream.
    bool openFromFile(const std::string& path);
    // The picture size in pixels; (0, 0) before a successful open.
    sf::Vector2u getSize() const;
    // Places the picture at (x, y) stretched to width x height (the aspect ratio is not kept).
    void fit(float x, float y, float width, float height);
    void play();
    void pause();
    void stop();
    // Decodes what the clock has reached and shows the newest due picture. Call once a frame.
    void update();
    Status getStatus() const;
    // Seconds since play started, on the clock that leads the picture.
    float getPlayingOffset() const;
    const sf::Texture& getCurrentImage() const;
    // The file has a sound track (it is heard only when there is a sound device).
    bool hasAudio() const;

    // Decodes the next picture and shows it, ignoring the clock; false at the end (stepping, benchmarks).
    bool advanceOneFrame();

private:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qle
