// The save-slot actions of buttons: save (asking before overwriting), load (asking first), delete (asking
// first), with the screenshot the button shows for its slot.
#include <cstdio>
#include <fstream>

#include "entities/Button.h"
#include "entities/EntityOps.h"
#include "services/Game.h"
#include "support/BackgroundJob.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

namespace {

bool pageNumber(const NovelState& vars, const wchar_t* name, int32_t& out) {
    const auto found = vars.variables.find(name);
    return found != vars.variables.end() && NHelper::isNumber({found->second}, true) &&
           NHelper::toInt(found->second, out);
}

bool slotFilesReadable(const std::wstring& stem) {
    return std::ifstream(NHelper::ws2s(GamePath::readable(stem + L".png"))).good() &&
           std::ifstream(NHelper::ws2s(GamePath::readable(stem + L".xml"))).good();
}

ButtonPtr findSlotButton(Game& game, int32_t k) {
    for (const EntityPtr& e : game.Entities().inputs()) {
        if (e->getNType() != NTYPE_BUTTON && e->getNType() != NTYPE_SYSBUTTON) continue;
        auto b = std::static_pointer_cast<NButton>(e);
        if ((b->triggerType == TRIGGER_SAVESLOT || b->triggerType == TRIGGER_LOADSLOT) && b->slotNumber == k)
            return b;
    }
    return nullptr;
}

// After a save or a delete every save and load button reads its slot's files again at its next update, so
// a load button of the slot just written shows the new screenshot too.
void redisplaySlotButtons(Game& game) {
    for (const EntityPtr& e : game.Entities().inputs()) {
        if (e->getNType() != NTYPE_BUTTON && e->getNType() != NTYPE_SYSBUTTON) continue;
        auto& b = static_cast<NButton&>(*e);
        if (b.triggerType == TRIGGER_SAVESLOT || b.triggerType == TRIGGER_LOADSLOT) b.shownPage = -1;
    }
}

} // namespace

bool NButton::slotStem(std::wstring& stem, int32_t& n) const {
    const NovelState* vars = game.SysVars();
    int32_t perPage = 0, pageMax = 0;
    if (!vars || !pageNumber(*vars, L"vn_slotsPerPage", perPage) ||
        !pageNumber(*vars, L"vn_slotPageMax", pageMax))
        return false;
    n = perPage * vars->saveSlotPage + slotNumber;
    stem = vars->saveFolder + L"saveslot" + std::to_wstring(n);
    return true;
}

bool NButton::confirmed(MessageBoxKind kind) const {
    const NovelState* vars = game.SysVars();
    return vars && vars->messageBox.answeredYes(kind);
}

void NButton::askFirst(MessageBoxKind kind) {
    if (!game.SysVars()) return;
    if (Game::hooks.messageBox)
        Game::hooks.messageBox(game, kind, name);
    else
        logNotImplemented(game, L"save-slot confirmations");
}

void NButton::saveToSlot() {
    std::wstring stem;
    int32_t n = 0;
    if (!slotStem(stem, n) || !game.hooks.saveSaveData) return;
    if (slotUsed && !confirmed(MessageBoxKind::saveOverwrite)) {
        askFirst(MessageBoxKind::saveOverwrite);
        return;
    }
    NHelper::OutputDebugStringN(Severity::info, L"[Button] TRIGGER_SAVESLOT \n");
    NovelState* vars = game.SysVars();
    const bool saved = game.saveSaveData(stem);
    vars->messageBox.close();
    if (!saved) return; // the old files (if any) and what the button shows stay
    // The files may still be being written: the slot display shows them once they are in place, and shows
    // what the slot really holds when writing them failed.
    redisplaySlotButtons(game);
}

bool NButton::execLoad(const std::wstring& stem) {
    background::finish(); // a slot saved a moment ago counts once its files are in place
    if (!slotFilesReadable(stem) || !game.hooks.loadSaveData) return false;
    if (!confirmed(MessageBoxKind::loadConfirm)) {
        askFirst(MessageBoxKind::loadConfirm);
        return true;
    }
    NovelState* vars = game.SysVars();
    vars->saveLoadStatus = SaveLoadStatus::loading;
    game.loadSaveData(stem);
    if ((vars = game.SysVars())) {
        vars->saveLoadStatus = SaveLoadStatus::idle;
        vars->messageBox.close();
    }
    return true;
}

void NButton::deleteSlot() {
    std::wstring stem;
    int32_t n = 0;
    if (!slotStem(stem, n)) return;
    ButtonPtr shown = triggerType == TRIGGER_SAVEDELETE ? findSlotButton(game, slotNumber) : nullptr;
    if (triggerType == TRIGGER_SAVEDELETE && (!shown || !shown->slotUsed)) return;
    const auto self = std::static_pointer_cast<NButton>(shared_from_this());
    if (!confirmed(MessageBoxKind::saveDelete)) {
        game.PostTask([self] { self->askFirst(MessageBoxKind::saveDelete); });
        return;
    }
    game.PostTask([self, shown, stem, n] {
        background::finish(); // a save still being written would put the files back
        self->m_saveslot_screenshot.reset();
        if (shown) shown->m_saveslot_screenshot.reset();
        // The document goes first: a slot without it is no longer a save, whatever happens to the picture.
        const std::string base = NHelper::ws2s(GamePath::writable(stem));
        const bool removed = std::remove((base + ".xml").c_str()) == 0;
        if (!(std::remove((base + ".png").c_str()) == 0 && removed)) {
            NHelper::OutputDebugStringN(Severity::error, L"\nERROR: saveslot %i DELETE ERROR \n", n);
        } else {
            NHelper::OutputDebugStringN(Severity::info, L"saveslot %i DELETE COMPLETE \n", n);
            self->slotUsed = false;
            if (shown) shown->slotUsed = false;
            redisplaySlotButtons(self->game);
        }
        self->showScreenshotImage(false);
        if (shown) shown->showScreenshotImage(false);
        if (NovelState* vars = self->game.SysVars()) vars->messageBox.close();
    });
}

void NButton::runConfirmedAction(bool right) {
    if (right)
        rightClick();
    else
        runAction();
}

} // namespace qle
