#pragma once
// The insert routine shared by the cg and bg commands (and by save-slot loading, which re-creates images
// through the same path).
#include <cstdint>
#include <string>

#include "entities/NType.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

// Creates the cg or bg sprite `name` showing imageFile at (x, y) on `layer`, or re-uses the existing one.
// option equal to the noCamera word draws it outside the camera.
void HandleCG_InsRm(Game& game, NType type, const std::wstring& name, const std::wstring& imageFile, double x,
                    double y, int32_t layer, const std::wstring& option);

} // namespace qle::CmdHandlers
