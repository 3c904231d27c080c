// The pictures and sounds of the starter game (qlplay --new): drawn and synthesised here, so the starter
// ships no art of anyone's. Each picture is a simple gradient or shape at the game's size; the sounds are
// short tones. The launcher writes the scripts; only the media need the graphics and audio libraries.
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "quillane/Engine.h"
#include "support/NHelper.h"

namespace {

using Paint = std::function<sf::Color(float u, float v)>; // u, v in [0, 1] across the picture

// Blends each channel, alpha included, linearly from a to b, with t clamped to 0..1. For example,
// channel 0 toward 200 at t 0.25 gives 50.
sf::Color mix(sf::Color a, sf::Color b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    auto channel = [t](sf::Uint8 x, sf::Uint8 y) {
        return static_cast<sf::Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Samples colourAt at pixel centres. For a width of 4, u is .125, .375, .625 and .875. Sizes are
// raised to at least 1 so the divisions never use zero. The result is whatever saveToFile reports.
bool paint(const std::string& file, unsigned w, unsigned h, const Paint& colourAt) {
    sf::Image image;
    image.create(std::max(1u, w), std::max(1u, h));
    const sf::Vector2u size = image.getSize();
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            image.setPixel(x, y,
                           colourAt((static_cast<float>(x) + .5f) / static_cast<float>(size.x),
                                    (static_cast<float>(y) + .5f) / static_cast<float>(size.y)));
    return image.saveToFile(file);
}

// A rounded panel: fill inside, a one-pixel-ish lighter edge, transparent corners.
Paint panel(sf::Color fill, sf::Color edge, float w, float h, float radius) {
    return [=](float u, float v) {
        const float x = u * w, y = v * h;
        // dx and dy measure how far the point lies past the inner rectangle whose corners are the
        // arc centres. With radius 10, a pixel at (2,2) gives dx = dy = 8 and outside = 11.3 - 10
        // = 1.3, so it is transparent.
        const float dx = std::max({radius - x, x - (w - radius), 0.f});
        const float dy = std::max({radius - y, y - (h - radius), 0.f});
        const float outside = std::sqrt(dx * dx + dy * dy) - radius; // < 0 inside the rounded rectangle
        if (outside > 0.f) return sf::Color::Transparent;
        // Points within 2.5 of the rim take the edge colour. The fill is shaded toward the edge by
        // up to 25% at the top, fading to none at the bottom.
        return outside > -2.5f ? edge : mix(fill, edge, 0.25f * (1.f - v));
    };
}

// A character stand-in: a head and a body in one colour, shaded top to bottom.
Paint figure(sf::Color colour) {
    return [=](float u, float v) {
        // The head is an ellipse centred at (.5, .17) with half-axes .2 and .12. The body starts
        // at v .3, and its half-width grows from .18 there to .48 at the bottom.
        const float hx = (u - .5f) / .2f, hy = (v - .17f) / .12f;
        const bool head = hx * hx + hy * hy <= 1.f;
        const float halfWidth = .18f + .3f * std::clamp((v - .3f) / .7f, 0.f, 1.f);
        const bool body = v >= .3f && std::fabs(u - .5f) <= halfWidth;
        if (!head && !body) return sf::Color::Transparent;
        // Shaded toward a dark blue, by 0 at the top and 35% at the bottom.
        return mix(colour, sf::Color(20, 20, 40), .35f * v);
    };
}

// Writes 16-bit stereo at 44100 Hz, with both channels equal. The envelope rises over the first
// 0.025 s, where t*40 reaches 1, and falls over the last 0.25 s. Dividing by the pitch count keeps
// the summed sines within volume. A 4 s tone is 176400 frames, or 352800 samples.
bool writeTone(const std::string& file, const std::vector<float>& pitches, float seconds, float volume) {
    const unsigned rate = 44100;
    const auto count = static_cast<size_t>(seconds * rate);
    std::vector<sf::Int16> samples(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float envelope = std::min(1.f, t * 40.f) * std::min(1.f, (seconds - t) * 4.f);
        float value = 0.f;
        for (float pitch : pitches)
            value += std::sin(6.2831853f * pitch * t);
        const auto sample =
            static_cast<sf::Int16>(32767.f * volume * envelope * value / static_cast<float>(pitches.size()));
        samples[2 * i] = samples[2 * i + 1] = sample;
    }
    sf::OutputSoundFile out;
    if (!out.openFromFile(file, rate, 2)) return false;
    out.write(samples.data(), samples.size());
    return true;
}

bool writePictures(const std::string& dir, float sx, float sy) {
    // Scales a length drawn for 1280x720 and rounds it, with a minimum of 1. At a width of 1920,
    // sx is 1.5 and 320 becomes 480.
    auto px = [](float n, float scale) {
        return static_cast<unsigned>(std::max(1.f, std::round(n * scale)));
    };
    const unsigned W = px(1280, sx), H = px(720, sy);
    const sf::Color night(24, 28, 64), dusk(120, 60, 110), sky(110, 170, 230), haze(235, 225, 200);
    bool ok = true;
    ok &= paint(dir + "title.png", W, H, [=](float u, float v) {
        const float glow = std::max(0.f, 1.f - std::hypot(u - .75f, (v - .3f) * .6f) * 3.f);
        return mix(mix(night, dusk, v), sf::Color(250, 210, 150), glow);
    });
    ok &= paint(dir + "bg_day.png", W, H, [=](float u, float v) {
        const float hill = .68f - .06f * std::sin(u * 5.f);
        return v < hill ? mix(sky, haze, v / hill) : mix(sf::Color(90, 150, 80), sf::Color(50, 90, 50), v);
    });
    ok &= paint(dir + "bg_evening.png", W, H, [=](float u, float v) {
        const float hill = .72f - .05f * std::cos(u * 4.f);
        return v < hill ? mix(sf::Color(60, 50, 110), sf::Color(245, 150, 90), v / hill)
                        : mix(sf::Color(60, 50, 70), sf::Color(25, 20, 35), v);
    });
    // The characters, knob and icon scale by sy alone, so their proportions do not stretch with a
    // wider window.
    ok &= paint(dir + "chara_a.png", px(360, sy), px(600, sy), figure(sf::Color(235, 140, 160)));
    ok &= paint(dir + "chara_b.png", px(360, sy), px(600, sy), figure(sf::Color(120, 160, 235)));
    const sf::Color glass(16, 20, 40, 200), edge(200, 210, 240, 230), bright(60, 80, 140, 230);
    auto box = [&](const char* name, float w, float h, sf::Color fill, sf::Color rim) {
        // The panel gets the same pixel size as the image, so the corner radius of 10*sy is in
        // pixels.
        ok &= paint(dir + name, px(w, sx), px(h, sy), panel(fill, rim, px(w, sx), px(h, sy), 10.f * sy));
    };
    box("button.png", 320, 60, glass, edge);
    box("button_hover.png", 320, 60, bright, sf::Color::White);
    box("small.png", 110, 34, glass, edge);
    box("small_hover.png", 110, 34, bright, sf::Color::White);
    box("slot.png", 300, 190, glass, edge);
    box("slot_hover.png", 300, 190, bright, sf::Color::White);
    box("textbox.png", 1200, 200, glass, edge);
    box("namebox.png", 260, 46, sf::Color(40, 50, 100, 220), edge);
    box("msgbox.png", 640, 240, sf::Color(16, 20, 40, 240), edge);
    box("track.png", 500, 8, sf::Color(120, 130, 170, 220), sf::Color(120, 130, 170, 220));
    // Alpha falls from 225 at the top to about 205 at the bottom.
    ok &= paint(dir + "panel.png", W, H, [](float, float v) { return sf::Color(10, 12, 28, 225 - 20 * v); });
    ok &= paint(dir + "knob.png", px(28, sy), px(28, sy), [](float u, float v) {
        return std::hypot(u - .5f, v - .5f) <= .5f ? sf::Color(240, 240, 255) : sf::Color::Transparent;
    });
    ok &= paint(dir + "wait_icon.png", px(24, sy), px(24, sy), [](float u, float v) {
        // A triangle pointing down: half-width .5 at v .25, shrinking to a point at v .75.
        return v >= .25f && v <= .75f && std::fabs(u - .5f) <= (.75f - v) ? sf::Color(240, 240, 255)
                                                                          : sf::Color::Transparent;
    });
    return ok;
}

} // namespace

QL_EXPORT int writeStarterMedia(const wchar_t* gameDir, int width, int height) {
    // Sizes outside 160x120 to 8192x8192, or a null folder, write nothing and return 0.
    if (!gameDir || width < 160 || height < 120 || width > 8192 || height > 8192) return 0;
    std::string dir = qle::NHelper::ws2s(gameDir);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const float sx = static_cast<float>(width) / 1280.f, sy = static_cast<float>(height) / 720.f;
    // ok gathers results with &=, so every file is still attempted after a failure, and 1 means
    // all of them were written. Images/, BGM/ and SFX/ must already exist, since nothing here
    // creates folders.
    bool ok = writePictures(dir + "Images/", sx, sy);
    // A soft chord for the music and a bright two-note chime for the sound.
    ok &= writeTone(dir + "BGM/theme.ogg", {220.f, 277.2f, 329.6f}, 4.f, .25f);
    ok &= writeTone(dir + "SFX/chime.wav", {880.f, 1318.5f}, .6f, .4f);
    return ok ? 1 : 0;
}
