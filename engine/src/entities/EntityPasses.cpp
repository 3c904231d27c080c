#include "entities/EntityPasses.h"

#include <algorithm>
#include <map>
#include <vector>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include "entities/AudioOps.h"
#include "entities/Backlog.h"
#include "entities/Camera.h"
#include "entities/EntityDraw.h"
#include "entities/NameBox.h"
#include "services/Redraw.h"
#include "services/Pointer.h"
#include "services/ReadingView.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

bool shownInScreenshot(NEntity& e) {
    const std::wstring n = e.getName();
    const bool keep = !n.empty() && n[0] != L'^' && n[0] != L'~' && e.creatorParserType != 5;
    if (!keep) NHelper::OutputDebugStringN(Severity::info, L"NOT SAVING IN SS: %s\n", n.c_str());
    return keep;
}

// Whether the window shows the system's pointer: unknown (-1) at start; the window is told only when it
// changes.
struct SystemCursor {
    int shown = -1;
};

void setSystemCursorVisible(Game& game, bool visible) {
    int& shown = game.part<SystemCursor>().shown;
    if (!game.pRenderWindow || shown == static_cast<int>(visible)) return;
    game.pRenderWindow->setMouseCursorVisible(visible);
    shown = visible;
}

void drawMouseCursor(Game& game, sf::RenderTarget& target, NovelState& state) {
    NSprite* cursor = state.entities.pMouseCursor.get();
    sSprite* s = nullptr;
    if (!state.mouseCursorImage.currentAtLine().empty() && cursor && game.pRenderWindow) {
        cursor->m_SpriteStates.trim();
        s = cursor->m_SpriteStates.latest();
        if (s && !s->m_pTexture) s = nullptr;
    }
    if (!s) {
        setSystemCursorVisible(game, true);
        return;
    }
    setSystemCursorVisible(game, false);
    const sf::Vector2f mouse = game.pRenderWindow->mapPixelToCoords(pointer::windowPixel(game));
    const sf::IntRect rect = s->getTextureRect();
    s->setPosition(mouse.x - static_cast<float>(rect.width / 2),
                   mouse.y - static_cast<float>(rect.height / 2));
    cursor->Update();
    cursor->Draw(target, game.Lines().mainLine());
}

} // namespace

bool updateLayeredEntities(Game& game) {
    NovelState* state = game.SysVars();
    if (!state) return false;
    bool changing = false;
    // A change known to stay within an area is marked as that area; any other means a whole new picture.
    const auto ask = [&game, &changing](NEntity& e) {
        if (!e.changesByItself()) return;
        sf::IntRect area;
        if (e.changedArea(area))
            redraw::markArea(game, area);
        else
            changing = true;
    };
    // An update may add an entity (a button's sound): the scene walks a copy of each list.
    state->entities.forEachEntity([&ask](int32_t, const EntityPtr& e) {
        // Asked before the update too: a tween that ends in this update has changed the picture.
        ask(*e);
        e->Update();
        ask(*e);
    });
    NSprite* cursor = state->entities.pMouseCursor.get();
    if (cursor && !state->mouseCursorImage.currentAtLine().empty() && cursor->changesByItself())
        changing = true;
    return changing;
}

bool sceneQuietUntilInput(Game& game, int64_t& timedChangeAt) {
    timedChangeAt = NEntity::kNoTimedChange;
    NovelState* state = game.SysVars();
    if (!state) return false;
    for (auto& [layerNo, list] : state->entities.layers())
        for (const EntityPtr& e : list) {
            if (!e->quietUntilInput()) return false;
            timedChangeAt = std::min(timedChangeAt, e->timedChangeAt());
        }
    NSprite* cursor = state->entities.pMouseCursor.get();
    if (cursor && !state->mouseCursorImage.currentAtLine().empty() && !cursor->quietUntilInput())
        return false;
    if (state->entities.pCamera && !state->entities.pCamera->quietUntilInput()) return false;
    return !state->entities.pBacklog || !state->entities.pBacklog->changesByItself();
}

bool updateCameraEntity(Game& game) {
    if (!game.SysVars()) return false;
    auto& camera = game.Entities().pCamera;
    if (!camera) return false;
    const bool moving = camera->changesByItself();
    camera->Update();
    return moving || camera->changesByItself();
}

void drawLayeredEntities(Game& game, sf::RenderTarget& target) {
    NovelState* state = game.SysVars();
    if (!state) return;
    const int line = game.Lines().mainLine();
    const bool screenshot = state->saveLoadStatus == SaveLoadStatus::screenshot;
    // A draw may add an entity to the list drawn: the scene walks a copy of each list.
    // The message window the player hid is left out of the window, never out of a save's screenshot; so is
    // the name box in narration.
    const int32_t hiddenFrom =
        screenshot ? ReadingView::kNothingHidden : game.part<ReadingView>().hiddenFromLayer;
    state->entities.forEachEntity([&](int32_t layer, const EntityPtr& e) {
        if (e->isHidden() || layer >= hiddenFrom || hiddenInNarration(game, *e)) return;
        if (screenshot && !shownInScreenshot(*e)) return;
        e->Draw(target, line);
    });
    if (state->editorCG) {
        if (sSprite* s = state->editorCG->getCurActiveEntity()) DrawEntity(target, *s, *state->editorCG);
    }
    drawMouseCursor(game, target, *state);
}

void buryHiddenEntities(Game& game) {
    if (!game.SysVars()) return;
    std::vector<EntityPtr> hidden;
    game.Entities().removeWhere([](const EntityPtr& e) { return e->isHidden(); }, hidden);
    if (hidden.empty()) return;
    std::multimap<std::wstring, EntityPtr> removed; // by name, for the log order
    for (const EntityPtr& e : hidden)
        removed.emplace(e->getName(), e);
    NHelper::forceUSKeyboardLayout();
    NHelper::OutputDebugStringN(Severity::info, L"\nBuryEntities\n");
    for (auto& [entityName, e] : removed) {
        stopEntityMusic(*e);
        NHelper::OutputDebugStringN(Severity::info, L"removed:'%s' (ntype:%i) \n", entityName.c_str(),
                                    static_cast<int>(e->getNType()));
    }
    NHelper::restoreKeyboardLayout();
}

} // namespace qle
