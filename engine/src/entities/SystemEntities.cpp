/*
 * Fills a novel state's entity slots with a new camera, the system wait-icon sprite and the
 * mouse-cursor sprite. The wait icon's image is loaded only when sysWaitInputIcon is set, and a
 * failed load only logs a warning.
 */
#include "entities/SystemEntities.h"

#include "entities/Camera.h"
#include "services/NovelState.h"
#include "support/NHelper.h"

namespace qle {

void createSystemEntities(Game& game, NovelState& state) {
    state.entities.pCamera = std::make_shared<NCamera>(game);
    state.entities.pWaitIcon =
        std::make_shared<NSprite>(game, NTYPE_WAIT_ICON, L"__sysWaitUserInputIcon", -1);
    if (!state.sysWaitInputIcon.empty()) {
        sSprite* icon = state.entities.pWaitIcon->m_SpriteStates.latest();
        // latest may give no sprite state; then no load is tried.
        if (icon && !icon->loadTexture(game, state.sysWaitInputIcon))
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"WARNING. (createSystemEntities) wait icon image not loaded:%s \n",
                                        state.sysWaitInputIcon.c_str());
    }
    state.entities.pMouseCursor =
        std::make_shared<NSprite>(game, NTYPE_MOUSE_CURSOR, L"__sysMouseCursor", -1);
}

} // namespace qle
