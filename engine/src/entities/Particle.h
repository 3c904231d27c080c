#pragma once
// Particle emitters: NParticle keeps a fixed number of small sprites (sParticle) alive at random places
// around a centre, each for a random lifetime, and replaces each one when it expires. The particle tool's
// preview window holds one; scripts do not create them.
#include <cstdint>
#include <list>
#include <string>

#include <SFML/System/Vector2.hpp>

#include "entities/Entity.h"
#include "entities/Sprite.h"

namespace qle {

class sParticle : public sSprite {
public:
    bool dead = false;
    double start = 0;    // clock milliseconds when it appeared
    double lifetime = 0; // milliseconds it lives

    void animationStep(Game& /*game*/) override {} // a particle neither animates nor moves
};

class NParticle : public NEntity {
public:
    // More particles than this would only stall the preview; larger counts are capped (logged).
    static constexpr int32_t kMaxCount = 10000;

    NParticle(Game& owner, const std::wstring& entityName, int32_t entityLayer);

    // Empties the particle list and loads file from the Particles folder; false (logged) when missing.
    bool loadParticleTexture(const std::wstring& file);
    void setParticleInfo(int32_t count, int32_t reserved, int32_t lifeMin, int32_t lifeMax,
                         sf::Vector2i centre, sf::Vector2i spread, sf::Vector2i extra);

    void Update() override;
    void Draw(sf::RenderTarget& target, int mainLine) override;

    const std::list<sParticle>& particles() const { return m_particles; }
    int32_t count() const { return m_count; }

private:
    sParticle makeParticle() const;

    TexturePtr m_texture;
    std::list<sParticle> m_particles;
    int32_t m_count = 0;
    int32_t m_reserved = 0;
    int32_t m_lifeMin = 0;
    int32_t m_lifeMax = 0;
    sf::Vector2i m_centre;
    sf::Vector2i m_spread;
    sf::Vector2i m_extra;
};

} // namespace qle
