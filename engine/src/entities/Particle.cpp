/*
 * Particle emitter. loadParticleTexture picks the texture, and setParticleInfo sets the count, the
 * lifetime range and where particles appear around a centre. setParticleInfo does nothing until a
 * texture is loaded, so the two must be called in that order. Each Update first tops the list up
 * to the count with freshly placed particles. It then marks the ones past their lifetime dead and
 * removes them, so they are replaced on the next Update. Draw hands whatever the list holds to the
 * shared entity drawing.
 */
#include "entities/Particle.h"

#include <algorithm>

#include "entities/EntityDraw.h"
#include "platform/Clock.h"
#include "services/NovelState.h"
#include "services/Game.h"
#include "services/VariablesStore.h"
#include "support/NHelper.h"

namespace qle {

namespace {

std::wstring particlesFolder(Game& game) {
    const NovelState* state = game.SysVars();
    return state ? state->resourceFolders[7].first : std::wstring(L"Particles/");
}

// A whole number in [lo, hi] (inclusive, in either order). 64-bit, so a range as wide as the int range
// neither overflows nor leaves a zero divisor.
int64_t randomIn(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    // Two draws are joined, the first shifted 15 bits, to span more than one draw. For example, lo
    // 5 and hi 2 are swapped to 2..5, the divisor is 4, and the result is r % 4 + 2, one of 2, 3,
    // 4 or 5.
    const int64_t r = (static_cast<int64_t>(variables::drawRandom()) << 15) | variables::drawRandom();
    return r % (hi - lo + 1) + lo;
}

} // namespace

NParticle::NParticle(Game& owner, const std::wstring& entityName, int32_t entityLayer)
    : NEntity(owner, NTYPE_PARTICLE, entityName, entityLayer) {}

bool NParticle::loadParticleTexture(const std::wstring& file) {
    // A failed load leaves no texture, so Update and setParticleInfo do nothing until a later load
    // succeeds.
    m_particles.clear();
    TexturePtr texture;
    if (!fetchTexture(texture, particlesFolder(game) + file)) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. texture does not exist:%s \n", file.c_str());
        m_texture.reset();
        return false;
    }
    m_texture = texture;
    return true;
}

void NParticle::setParticleInfo(int32_t count, int32_t reserved, int32_t lifeMin, int32_t lifeMax,
                                sf::Vector2i centre, sf::Vector2i spread, sf::Vector2i extra) {
    if (!m_texture) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[NParticle::setParticleInfo] ERROR: no texture loaded!");
        return;
    }
    // Existing particles are dropped so the next Update refills the list with the new centre,
    // spread and lifetimes. A negative count clamps to 0, and Update then adds none.
    m_particles.clear();
    if (count > kMaxCount)
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"[NParticle::setParticleInfo] WARNING: count %i capped to %i \n", count,
                                    kMaxCount);
    m_count = std::clamp(count, 0, kMaxCount);
    m_reserved = reserved;
    // Stored in order: lifeMin 500 with lifeMax 200 keeps the range 200..500.
    m_lifeMin = std::min(lifeMin, lifeMax);
    m_lifeMax = std::max(lifeMin, lifeMax);
    m_centre = centre;
    m_spread = spread;
    m_extra = extra;
}

sParticle NParticle::makeParticle() const {
    sParticle p;
    p.setTexture(m_texture);
    // Each axis is uniform in centre ± spread, worked out in 64 bits so that, for example, a
    // centre of INT32_MAX with spread 10 does not overflow.
    const auto axis = [](int32_t centre, int32_t spread) {
        return static_cast<float>(randomIn(int64_t{centre} - spread, int64_t{centre} + spread));
    };
    const float x = axis(m_centre.x, m_spread.x);
    p.setPosition(x, axis(m_centre.y, m_spread.y));
    // Both times are in engine-clock milliseconds; Update compares the clock against start +
    // lifetime.
    p.start = static_cast<double>(platform::nowMs());
    p.lifetime = static_cast<double>(randomIn(m_lifeMin, m_lifeMax));
    return p;
}

void NParticle::Update() {
    if (!m_texture) return;
    // Refilling comes before the expiry check, so a particle removed below is only replaced on the
    // next Update.
    while (m_particles.size() < static_cast<size_t>(m_count))
        m_particles.push_back(makeParticle());
    const double now = static_cast<double>(platform::nowMs());
    for (sParticle& p : m_particles) {
        // The test is strictly greater, so a lifetime of 0 lasts until the clock moves past its
        // start. Live particles run their empty animationStep and stay where they were placed.
        if (now > p.start + p.lifetime)
            p.dead = true;
        else
            p.animationStep(game);
    }
    // Dead particles are removed after the loop, not inside the range-for that walks the list.
    m_particles.remove_if([](const sParticle& p) { return p.dead; });
}

void NParticle::Draw(sf::RenderTarget& target, int /*mainLine*/) {
    for (const sParticle& p : m_particles)
        DrawEntity(target, p, *this);
}

} // namespace qle
