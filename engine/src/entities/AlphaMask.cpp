#include "entities/AlphaMask.h"

#include <map>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

namespace qle {

namespace {

struct Mask {
    std::weak_ptr<Texture> owner; // a new texture at a recycled address must not find an old mask
    unsigned width = 0;
    unsigned height = 0;
    std::vector<bool> opaque;
};

// The masks of the pooled textures (shared by every game, as the pool is), and how many pictures were read
// back to make them.
struct MaskCache {
    std::map<const void*, Mask> masks;
    long readbacks = 0;
};

MaskCache& cache() {
    static MaskCache c;
    return c;
}

std::map<const void*, Mask>& masks() {
    return cache().masks;
}

const Mask* maskOf(const TexturePtr& texture) {
    auto& all = masks();
    auto found = all.find(texture.get());
    if (found != all.end() && found->second.owner.lock() == texture) return &found->second;
    // Drop masks whose textures are gone before adding one.
    for (auto it = all.begin(); it != all.end();)
        it = it->second.owner.expired() ? all.erase(it) : std::next(it);
    const sf::Texture* sf = sfTextureOf(texture);
    if (!sf) return nullptr;
    const sf::Image image = sf->copyToImage();
    ++cache().readbacks;
    Mask mask;
    mask.owner = texture;
    mask.width = image.getSize().x;
    mask.height = image.getSize().y;
    mask.opaque.resize(static_cast<size_t>(mask.width) * mask.height);
    const sf::Uint8* px = image.getPixelsPtr();
    for (size_t i = 0; i < mask.opaque.size(); ++i)
        mask.opaque[i] = px[i * 4 + 3] != 0;
    return &(all[texture.get()] = std::move(mask));
}

} // namespace

bool textureAlphaAt(const TexturePtr& texture, int x, int y, bool& opaque) {
    const Mask* mask = texture ? maskOf(texture) : nullptr;
    if (!mask || x < 0 || y < 0 || static_cast<unsigned>(x) >= mask->width ||
        static_cast<unsigned>(y) >= mask->height)
        return false;
    opaque = mask->opaque[static_cast<size_t>(y) * mask->width + static_cast<size_t>(x)];
    return true;
}

long alphaMaskReadbacks() {
    return cache().readbacks;
}

} // namespace qle
