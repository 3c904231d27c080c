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
#include "services/Services.h"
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

struct Transition {
    int64_t start = 0;
    std::unique_ptr<sf::Image> pixels;    // the mask's pixel copy
    std::unique_ptr<sf::Texture> mask;    // unfiltered, so every screen pixel reads one mask value
    std::unique_ptr<sf::Texture> overlay; // only without shaders
    std::unique_ptr<sf::Shader> shader;
    bool shaderTried = false;
};

Transition g_transition;

sf::Shader* overlayShader() {
    if (!g_transition.shaderTried) {
        g_transition.shaderTried = true;
        auto shader = std::make_unique<sf::Shader>();
        if (sf::Shader::isAvailable() && shader->loadFromMemory(kOverlayShader, sf::Shader::Fragment))
            g_transition.shader = std::move(shader);
        else
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"WARNING: (UpdateEngine) mask transitions drawn without shader \n");
    }
    return g_transition.shader.get();
}

// A weak pointer that was never given a parser (the state was set without the command).
bool neverSet(const std::weak_ptr<Parser>& p) {
    const std::weak_ptr<Parser> empty;
    return !p.owner_before(empty) && !empty.owner_before(p);
}

void endTransition(NovelState& state, sf::RenderTarget& window) {
    state.maskImage.clear();
    g_transition.pixels.reset();
    g_transition.mask.reset();
    g_transition.overlay.reset();
    if (!state.maskFadeIn) {
        RemoveEntities();
        window.clear(state.clearColour.current());
    }
    // The parser the transition stopped reads on, even when another one is on top of the stack now.
    std::shared_ptr<Parser> parser = state.maskParser.lock();
    if (!parser && neverSet(state.maskParser) && Services::PeekParserStack()) parser = Services::CurParser();
    state.maskParser.reset();
    if (parser && parser->getState() == PARSE_STOP) parser->setState(PARSE_CONT);
}

bool loadMask(const NovelState& state) {
    std::shared_ptr<Texture> pooled;
    if (!ResourcePool::getResource(pooled, state.resourceFolders[1].first + state.maskImage)) return false;
    g_transition.pixels = std::make_unique<sf::Image>(pooled->copyToImage());
    g_transition.mask = std::make_unique<sf::Texture>();
    return g_transition.mask->loadFromImage(*g_transition.pixels);
}

// Without shaders: the overlay's pixels on the CPU, over a raw buffer.
const sf::Texture& overlayOnCpu(int32_t t, bool fadeIn, sf::Color fill) {
    const sf::Image& mask = *g_transition.pixels;
    const sf::Vector2u size = mask.getSize();
    std::vector<sf::Uint8> rgba(size_t(size.x) * size.y * 4);
    const sf::Uint8* m = mask.getPixelsPtr();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = maskOverlayAlpha(m[i], t, fadeIn);
    }
    if (!g_transition.overlay) {
        g_transition.overlay = std::make_unique<sf::Texture>();
        g_transition.overlay->create(size.x, size.y);
    }
    g_transition.overlay->update(rgba.data());
    return *g_transition.overlay;
}

void drawOverlay(const NovelState& state, sf::RenderTarget& window, int32_t t) {
    const sf::Color fill = state.maskFadeIn ? sf::Color::White : state.clearColour.current();
    sf::Shader* shader = overlayShader();
    sf::Sprite sprite(shader ? *g_transition.mask : overlayOnCpu(t, state.maskFadeIn, fill));
    const sf::View& view = window.getView();
    const sf::Vector2u size = g_transition.mask->getSize();
    sprite.setPosition(view.getCenter() - view.getSize() / 2.f);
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
    if (duration < 255) return static_cast<int32_t>(elapsed * 255 / duration);
    return static_cast<int32_t>((elapsed % duration) / (duration / 255));
}

uint8_t maskOverlayAlpha(int32_t m, int32_t t, bool fadeIn) {
    if (t > m) return fadeIn ? 0 : 255;
    return static_cast<uint8_t>(fadeIn ? m - t : 255 - (m - t));
}

void drawMaskTransition(NovelState& state, sf::RenderTarget& window) {
    if (state.maskRestart) {
        state.maskRestart = false;
        g_transition.start = platform::nowMs();
        if (state.maskDuration > 0 && !loadMask(state)) {
            // Trying again every frame would keep the script stopped for good.
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"WARNING: (UpdateEngine) mask image '%s' cannot be loaded: "
                                        L"transition ended \n",
                                        state.maskImage.c_str());
            endTransition(state, window);
            return;
        }
    }
    const int64_t elapsed = platform::nowMs() - g_transition.start;
    if (state.maskDuration <= 0 || elapsed > state.maskDuration || !g_transition.mask) {
        endTransition(state, window);
        return;
    }
    drawOverlay(state, window, maskProgress(elapsed, state.maskDuration));
}

void releaseMaskTransition() {
    g_transition = Transition{};
}

} // namespace qle::play
