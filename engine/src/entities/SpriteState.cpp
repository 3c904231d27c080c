// sSprite: texture loading, frame animation and flips of one image state.
#include <cwchar>

#include <SFML/Graphics/Texture.hpp>

#include "entities/Sprite.h"
#include "platform/Clock.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Silent integer check: animation tokens mix file names and numbers, so a non-number is not a mistake.
bool parseInt(const std::wstring& token, int32_t& out) {
    // A sign is allowed, but "+" or "-" alone is rejected.
    if (token.empty()) return false;
    size_t i = (token[0] == L'+' || token[0] == L'-') ? 1 : 0;
    // At most ten digits, so wcstoll cannot overflow; the range check then rejects values such as
    // "9999999999".
    if (i == token.size() || token.size() - i > 10) return false;
    for (size_t k = i; k < token.size(); ++k)
        if (token[k] < L'0' || token[k] > L'9') return false;
    const long long v = std::wcstoll(token.c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

std::wstring imagesFolder(Game& game) {
    const NovelState* state = game.SysVars();
    return state ? state->resourceFolders[1].first : std::wstring(L"Images/");
}

} // namespace

bool findAnimationResource(Game& game, const std::wstring& resourceName, std::vector<std::wstring>& tokens) {
    const NovelState* state = game.SysVars();
    if (!state) return false;
    bool found = false;
    // Each definition is the name followed by its tokens; later lines override earlier ones.
    for (const auto& [line, definitions] : state->animations) {
        for (const auto& def : definitions) {
            // The first token of a definition is the name. tokens is overwritten at each match, so
            // the last match met in the loop is what comes back.
            if (def.empty() || def[0] != resourceName) continue;
            tokens.assign(def.begin() + 1, def.end());
            found = true;
        }
    }
    return found;
}

bool sSprite::loadTexture(Game& game, const std::wstring& resourceName) {
    std::vector<std::wstring> tokens;
    // Animation names are checked first, so one shadows an image file of the same name.
    if (findAnimationResource(game, resourceName, tokens)) return loadAnimation(game, resourceName, tokens);
    TexturePtr texture;
    if (!fetchTexture(texture, imagesFolder(game) + resourceName)) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n",
                                    resourceName.c_str());
        return false;
    }
    // A plain image clears the frames, so hasAnimation turns false and animationStep stops.
    m_anim_vec.clear();
    return setTexture(texture);
}

bool sSprite::loadAnimation(Game& game, const std::wstring& resourceName,
                            const std::vector<std::wstring>& tokens) {
    // Token layout: the mode, then an optional xN repeat limit, then file names and numbers. For
    // example, "1 x3 a.png 100 b.png 200" gives mode 1 and limit 3.
    int32_t mode = -1;
    if (tokens.empty() || !parseInt(tokens[0], mode) || mode < 0 || mode > 2)
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. animation:%s has no valid mode (0, 1 or 2); it plays once \n",
                                    resourceName.c_str());
    int32_t limit = -1;
    size_t first = 1;
    // A bare "x" or something like "xa" is not a limit, so it is read from the first frame token
    // on.
    if (tokens.size() > 1 && tokens[1].size() > 1 && tokens[1][0] == L'x' &&
        parseInt(tokens[1].substr(1), limit))
        first = 2;
    else
        limit = -1;
    std::vector<AnimFrame> frames;
    int32_t d = 0; // running default display time
    for (size_t i = first; i < tokens.size(); ++i) {
        int32_t n = 0;
        if (parseInt(tokens[i], n)) {
            // A number sets the display time of the frame before it and becomes the default for
            // later frames; a number below 1 gives that frame the previous default instead. Trace
            // of "a.png 100 b.png 0 c.png": a gets 0, then 100; b gets 100, then 0 is below 1 so b
            // keeps 100 and the default becomes 0; c gets 0.
            if (!frames.empty()) frames.back().displayMs = n < 1 ? d : n;
            d = n;
            continue;
        }
        const std::wstring path = imagesFolder(game) + tokens[i];
        TexturePtr texture;
        if (!fetchTexture(texture, path)) {
            NHelper::OutputDebugStringN(Severity::error, L"ERROR. animation texture does not exist:%s \n",
                                        path.c_str());
            // A missing frame is skipped, so the animation plays with the frames that loaded.
            continue;
        }
        frames.push_back({texture, d});
    }
    if (frames.empty()) { // nothing to show: like a missing image, the sprite keeps what it had
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n",
                                    resourceName.c_str());
        return false;
    }
    animationName = resourceName;
    animationTokens = tokens;
    m_anim_vec = std::move(frames);
    // A missing or invalid mode falls back to 0, playing once.
    animMode = (mode >= 0 && mode <= 2) ? mode : 0;
    repeatLimit = limit;
    // With no limit, repeatCount keeps its earlier value; with one, counting restarts at 0.
    repeatCount = limit == -1 ? repeatCount : 0;
    frameDuration = m_anim_vec[0].displayMs;
    frameIndex = 0;
    frameStart = platform::nowMs();
    return setTexture(m_anim_vec[0].texture);
}

bool sSprite::setTexture(const TexturePtr& texture) {
    m_pTexture = texture;
    // Passing true resets the texture rect to the new texture's size, while showFrame passes false
    // and keeps the rect.
    if (const sf::Texture* t = sfTextureOf(texture)) sf::Sprite::setTexture(*t, true);
    return true;
}

void sSprite::showFrame(size_t index) {
    if (const sf::Texture* t = sfTextureOf(m_anim_vec[index].texture)) sf::Sprite::setTexture(*t, false);
}

void sSprite::restartAnimation() {
    if (m_anim_vec.empty()) return;
    frameIndex = 0;
    showFrame(0);
    frameStart = platform::nowMs();
}

std::wstring sSprite::getImageFileName() const {
    if (hasAnimation()) return animationName;
    return textureNameOf(m_pTexture);
}

// Mode 2 came back before frame 0; false when the repeat limit stops the animation here.
bool sSprite::stepBackToStart(size_t frameCount) {
    // In mode 2, a repeat is counted each time the animation comes back past frame 0.
    if (repeatLimit != -1 && animMode == 2 && ++repeatCount == repeatLimit) {
        frameIndex = 0; // stays on the frame shown, never outside the list
        return false;
    }
    // Frame 0 was the one just shown, so the animation resumes forward at frame 1.
    frameIndex = frameCount >= 2 ? 1 : 0;
    forward = true;
    return true;
}

// Went past the last frame; false when nothing more is to be shown this step.
bool sSprite::stepPastEnd(size_t frameCount) {
    const int32_t n = static_cast<int32_t>(frameCount);
    // In mode 1, a repeat is counted at each wrap past the last frame.
    if (repeatLimit != -1 && animMode == 1 && ++repeatCount == repeatLimit) {
        frameIndex = n - 1; // stays on the frame shown, never outside the list
        return false;
    }
    switch (animMode) {
    case 1:
        frameIndex = 0;
        return true;
    case 2:
        // For example, with 4 frames, index 4 becomes 2 going backward, since frame 3 was just
        // shown.
        frameIndex = n - 2 > 0 ? n - 2 : 0;
        forward = false;
        return true;
    default: // play once: rest on frame 0 for good
        frameIndex = 0;
        showFrame(0);
        // With the frames cleared, the size check in animationStep stops all later steps.
        m_anim_vec.clear();
        return false;
    }
}

void sSprite::animationStep(Game& game) {
    // Animations advance only in game mode and only with two or more frames.
    if (!inGameMode(game) || m_anim_vec.size() < 2) return;
    // Once the limit is reached the sprite rests on the frame it stopped at.
    if (repeatLimit != -1 && repeatCount == repeatLimit) return;
    const int64_t now = platform::nowMs();
    // frameDuration is the shown frame's displayMs, so a frame with 0 is passed at the next drawn
    // step.
    if (now - frameStart < frameDuration) return;
    frameIndex += forward ? 1 : -1;
    const size_t n = m_anim_vec.size();
    if (frameIndex < 0) {
        if (!stepBackToStart(n)) return;
    } else if (static_cast<size_t>(frameIndex) >= n) {
        if (!stepPastEnd(n)) return;
    }
    showFrame(static_cast<size_t>(frameIndex));
    frameDuration = m_anim_vec[static_cast<size_t>(frameIndex)].displayMs;
    frameStart = now;
}

} // namespace qle
