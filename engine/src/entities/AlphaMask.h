#pragma once
// Which pixels of a texture are transparent, for hit tests that ignore them. Reading a texture back from
// the graphics card is slow, so each texture is read once and its alpha kept until the texture goes away.
#include "entities/TextureLoad.h"

namespace qle {

// False when (x, y) lies outside the texture; otherwise opaque is whether its alpha is not 0.
bool textureAlphaAt(const TexturePtr& texture, int x, int y, bool& opaque);
// How many textures have been read back so far (benchmarks and tests check that hovering reads none).
long alphaMaskReadbacks();

} // namespace qle
