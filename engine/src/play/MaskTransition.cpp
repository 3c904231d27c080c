/*
 * Draws a grey-scale mask transition over each frame, keeping its timing, mask copies and shader
 * in a per-Game Transition part. drawMaskTransition restarts the clock and loads the mask when
 * state.maskRestart is set, turns the elapsed time into a 0..255 progress, and draws a stretched
 * overlay sprite. The sprite is coloured by a fragment shader when one compiles, otherwise by a
 * texture rebuilt on the CPU each frame. A finished, zero-length or unloadable transition is
 * ended: the mask state is cleared, entities are removed after a fade-out, and the stopped parser
 * resumes. releaseMaskTransition drops every GL object.
 */
#include "play/MaskTransition.h"

#include <memory>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "platform/Clock.h"
#include "resources/ResourcePool.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// The same integer rule as maskOverlayAlpha, per pixel on the GPU: walking 921,600 pixels on the CPU costs
// more than the whole frame.
const char* const kOverlayShader = R"(
uniform sampler2D mask;
uniform float progress;
uniform float fadeIn;
uniform vec4 fill;
void main() {
    float m = floor(texture2D(mask, gl_TexCoord[0].xy).r * 255.0 + 0.5);
    float a;
    if (progress > m)
        a = fadeIn > 0.5 ? 0.0 : 255.0;
    else
        a = fadeIn > 0.5 ? m - progress : 255.0 - (m - progress);
    gl_FragColor = vec4(fill.rgb, a / 255.0);
}
)";

// The start time is in platform milliseconds. The pixels are kept both to upload the mask texture
// and for the CPU path, which reads them every frame.
struct Transition {
    int64_t start = 0;
    std::unique_ptr<sf::Image> pixels;    // the mask's pixel copy
    std::unique_ptr<sf::Texture> mask;    // unfiltered, so every screen pixel reads one mask value
    std::unique_ptr<sf::Texture> overlay; // only without shaders
    std::unique_ptr<sf::Shader> shader;
    bool shaderTried = false;
};

struct TransitionPart {
    Transition value{};
};
Transition& transitionOf(Game& game) {
    return game.part<TransitionPart>().value;
}

// Compiles lazily and only once per Transition. A failure leaves shader null for good, so every
// later frame takes the CPU path and the warning is logged once.
sf::Shader* overlayShader(Game& game) {
    if (!transitionOf(game).shaderTried) {
        transitionOf(game).shaderTried = true;
        auto shader = std::make_unique<sf::Shader>();
        if (sf::Shader::isAvailable() && shader->loadFromMemory(kOverlayShader, sf::Shader::Fragment))
            transitionOf(game).shader = std::move(shader);
        else
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"WARNING: (UpdateEngine) mask transitions drawn without shader \n");
    }
    return transitionOf(game).shader.get();
}

// A weak pointer that was never given a parser (the state was set without the command).
bool neverSet(const std::weak_ptr<Parser>& p) {
    // Two owner_before tests that are both false mean p shares no owner with an empty pointer.
    // This tells a pointer that was never assigned from one whose parser has since been destroyed,
    // which is not equivalent to empty.
    const std::weak_ptr<Parser> empty;
    return !p.owner_before(empty) && !empty.owner_before(p);
}

// The parser is taken from the weak pointer when still alive; when never assigned, the current one
// is used; when assigned but now destroyed, none is resumed. Only PARSE_STOP is changed, so a
// parser waiting for something else is left as it is.
void endTransition(Game& game, NovelState& state, sf::RenderTarget& window) {
    state.maskImage.clear();
    transitionOf(game).pixels.reset();
    transitionOf(game).mask.reset();
    transitionOf(game).overlay.reset();
    if (!state.maskFadeIn) {
        RemoveEntities(game);
        window.clear(state.clearColour.current());
    }
    // The parser the transition stopped reads on, even when another one is on top of the stack now.
    std::shared_ptr<Parser> parser = state.maskParser.lock();
    if (!parser && neverSet(state.maskParser) && game.PeekParserStack()) parser = game.CurParser();
    state.maskParser.reset();
    if (parser && parser->getState() == PARSE_STOP) parser->setState(PARSE_CONT);
}

bool loadMask(Game& game, const NovelState& state) {
    std::shared_ptr<Texture> pooled;
    // The path is the folder in resourceFolders[1] plus the mask name; false when the pool has no
    // such resource.
    if (!ResourcePool::getResource(pooled, state.resourceFolders[1].first + state.maskImage)) return false;
    transitionOf(game).pixels = std::make_unique<sf::Image>(pooled->copyToImage());
    transitionOf(game).mask = std::make_unique<sf::Texture>();
    return transitionOf(game).mask->loadFromImage(*transitionOf(game).pixels);
}

// Without shaders: the overlay's pixels on the CPU, over a raw buffer.
const sf::Texture& overlayOnCpu(Game& game, int32_t t, bool fadeIn, sf::Color fill) {
    const sf::Image& mask = *transitionOf(game).pixels;
    const sf::Vector2u size = mask.getSize();
    std::vector<sf::Uint8> rgba(size_t(size.x) * size.y * 4);
    const sf::Uint8* m = mask.getPixelsPtr();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = maskOverlayAlpha(m[i], t, fadeIn);
    }
    if (!transitionOf(game).overlay) {
        transitionOf(game).overlay = std::make_unique<sf::Texture>();
        transitionOf(game).overlay->create(size.x, size.y);
    }
    transitionOf(game).overlay->update(rgba.data());
    return *transitionOf(game).overlay;
}

void drawOverlay(Game& game, const NovelState& state, sf::RenderTarget& window, int32_t t) {
    const sf::Color fill = state.maskFadeIn ? sf::Color::White : state.clearColour.current();
    sf::Shader* shader = overlayShader(game);
    // With the shader the sprite shows the mask itself, and the shader turns it into the overlay
    // colour through the CurrentTexture uniform.
    sf::Sprite sprite(shader ? *transitionOf(game).mask : overlayOnCpu(game, t, state.maskFadeIn, fill));
    const sf::View& view = window.getView();
    const sf::Vector2u size = transitionOf(game).mask->getSize();
    sprite.setPosition(view.getCenter() - view.getSize() / 2.f);
    // Stretches the mask over the view from its top-left corner: a 640×360 mask in a 1280×720 view
    // gets scale 2, 2.
    sprite.setScale(view.getSize().x / float(size.x), view.getSize().y / float(size.y));
    sf::RenderStates states;
    if (shader) {
        shader->setUniform("mask", sf::Shader::CurrentTexture);
        shader->setUniform("progress", float(t));
        shader->setUniform("fadeIn", state.maskFadeIn ? 1.f : 0.f);
        shader->setUniform("fill", sf::Glsl::Vec4(fill));
        states.shader = shader;
    }
    window.draw(sprite, states);
}

} // namespace

int32_t maskProgress(int64_t elapsed, int32_t duration) {
    // Short durations scale up, so 50 ms of 100 gives 127. Long ones divide by duration/255
    // truncated, so 500 ms of 1000 gives 500/3 = 166, and 900 ms gives 300, which passes every
    // mask value.
    if (duration < 255) return static_cast<int32_t>(elapsed * 255 / duration);
    return static_cast<int32_t>((elapsed % duration) / (duration / 255));
}

uint8_t maskOverlayAlpha(int32_t m, int32_t t, bool fadeIn) {
    // At m = 200 and t = 50, fade-in gives 150 and fade-out 105; with t ≤ m ≤ 255 and t ≥ 0 the
    // result stays within 0..255.
    if (t > m) return fadeIn ? 0 : 255;
    return static_cast<uint8_t>(fadeIn ? m - t : 255 - (m - t));
}

void drawMaskTransition(Game& game, NovelState& state, sf::RenderTarget& window) {
    if (state.maskRestart) {
        state.maskRestart = false;
        transitionOf(game).start = platform::nowMs();
        // The mask is loaded only for a positive duration; a duration of 0 or less ends the
        // transition just below.
        if (state.maskDuration > 0 && !loadMask(game, state)) {
            // Trying again every frame would keep the script stopped for good.
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"WARNING: (UpdateEngine) mask image '%s' cannot be loaded: "
                                        L"transition ended \n",
                                        state.maskImage.c_str());
            endTransition(game, state, window);
            return;
        }
    }
    const int64_t elapsed = platform::nowMs() - transitionOf(game).start;
    // The comparison is strict, so the frame at exactly the duration still draws. A missing mask
    // texture also ends the transition.
    if (state.maskDuration <= 0 || elapsed > state.maskDuration || !transitionOf(game).mask) {
        endTransition(game, state, window);
        return;
    }
    drawOverlay(game, state, window, maskProgress(elapsed, state.maskDuration));
}

void releaseMaskTransition(Game& game) {
    // Assigning a fresh Transition destroys the textures and the shader and resets shaderTried, so
    // a later transition compiles again; NovelState is left untouched.
    transitionOf(game) = Transition{};
}

} // namespace qle::play
