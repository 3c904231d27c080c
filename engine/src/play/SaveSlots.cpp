// Saving a slot (screenshot, then document, both replacing the old files only once both are written) and
// loading one (read and checked whole before the running game is torn down).
#include "play/SaveSlots.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <unistd.h>

#include <cerrno>

#include <memory>

#include "platform/Clock.h"
#include "play/Play.h"
#include "play/Replay.h"
#include "play/Rollback.h"
#include "play/SlotData.h"
#include "play/SlotWrite.h"
#include "script/NParser.h"
#include "services/Redraw.h"
#include "services/Game.h"
#include "support/AtomicFile.h"
#include "support/BackgroundJob.h"
#include "support/GamePath.h"
#include "support/NHelper.h"
#include "support/WriteTrouble.h"

namespace qle::play {

namespace {

// A slot that could not be written: the player is told the cause once (support/WriteTrouble.h).
bool writeFailed(const std::wstring& stem, const std::string& path, const std::wstring& what) {
    writetrouble::report(path, L"the slot " + stem + L" was not saved: " + what + L"; it keeps its old files",
                         lastWriteError());
    return false;
}

bool saveError(const std::wstring& stem, const std::wstring& what) {
    NHelper::OutputDebugStringN(
        Severity::error, L"\nERROR: (Services::saveSaveData) %s. slot:%s; the slot keeps its old files \n",
        what.c_str(), stem.c_str());
    return false;
}

} // namespace

// The scene as the slot's screenshot shows it: drawn with saveLoadStatus 2 (overlays, the wait icon and the
// cursor left out), nothing else of the frame run, so no timer, trigger or task can act in the middle of a
// save.
bool captureSlotScreenshot(Game& game, sf::Image& out) {
    NovelState* vars = game.SysVars();
    if (!vars || !game.pRenderWindow) return false;
    ActivateRenderWindow(game);
    vars->saveLoadStatus = SaveLoadStatus::screenshot;
    sf::Texture shot;
    if (game.pRenderTexture) {
        game.pRenderTexture->clear(vars->clearColour.current());
        DrawEntities(game, *game.pRenderTexture);
        game.pRenderTexture->display();
        replay::noteDrawn();
        out = game.pRenderTexture->getTexture().copyToImage();
    } else {
        game.pRenderWindow->clear(vars->clearColour.current());
        DrawEntities(game, *game.pRenderWindow);
        const sf::Vector2u size = game.pRenderWindow->getSize();
        if (shot.create(size.x, size.y)) {
            shot.update(*game.pRenderWindow);
            out = shot.copyToImage();
        }
    }
    vars->saveLoadStatus = SaveLoadStatus::idle;
    redraw::markChanged(game); // the scene texture now holds the screenshot's picture, not the frame's
    return out.getSize().x > 0 && out.getSize().y > 0;
}

bool writeSlotFiles(const std::string& base, const sf::Image& image, const std::string& document,
                    std::wstring& failure) {
    // Both files are written and flushed beside their targets first; only then are they renamed, picture
    // first, so a failure at any step leaves the old slot whole.
    std::string xmlTmp;
    if (!prepareFileAtomically(base + ".xml", document, xmlTmp)) {
        failure = L"the document could not be written";
        return false;
    }
    const std::string pngTmp = temporaryPathFor(base + ".png", ".png");
    if (!image.saveToFile(pngTmp) && (noteWriteError(errno), true)) {
        unlink(pngTmp.c_str());
        unlink(xmlTmp.c_str());
        failure = L"the screenshot could not be written";
        return false;
    }
    if (!syncFile(pngTmp)) {
        unlink(pngTmp.c_str());
        unlink(xmlTmp.c_str());
        failure = L"the screenshot could not be written";
        return false;
    }
    if (!commitFile(pngTmp, base + ".png")) {
        unlink(xmlTmp.c_str());
        failure = L"the screenshot could not be put in place";
        return false;
    }
    if (!commitFile(xmlTmp, base + ".xml")) {
        failure = L"the document could not be put in place";
        return false;
    }
    return true;
}

namespace {

// The frame-thread half of a save: the screenshot and the document of the game as it is now.
bool takeSlot(Game& game, const std::wstring& stem, sf::Image& image, std::string& document) {
    NovelState* vars = game.SysVars();
    if (!vars) return false;
    if (!captureSlotScreenshot(game, image)) return saveError(stem, L"the screenshot could not be taken");
    NHelper::OutputDebugStringN(Severity::info, L"\nSAVE STARTED \n");
    document = buildSlotDocument(game, *vars);
    if (const auto main = game.MainParser()) main->SaveCurReadlineTracker();
    return true;
}

bool writeTakenSlot(const std::wstring& stem, const sf::Image& image, const std::string& document) {
    std::wstring failure;
    const std::string base = NHelper::ws2s(GamePath::writable(stem));
    if (!writeSlotFiles(base, image, document, failure)) return writeFailed(stem, base + ".xml", failure);
    writetrouble::noteWritten();
    NHelper::OutputDebugStringN(Severity::info, L"SAVE COMPLETE \n\n");
    return true;
}

} // namespace

bool saveSaveData(Game& game, const std::wstring& stem) {
    finishSaving(); // slots are written one after the other, never two at once
    sf::Image image;
    std::string document;
    return takeSlot(game, stem, image, document) && writeTakenSlot(stem, image, document);
}

bool saveSaveDataInBackground(Game& game, const std::wstring& stem) {
    // A recorded or replayed play writes its slots at once: when a background write ends is real time, and a
    // slot's picture shown before or after it would make the replay differ.
    if (platform::clockIsDriven()) return saveSaveData(game, stem);
    finishSaving();
    auto image = std::make_shared<sf::Image>();
    auto document = std::make_shared<std::string>();
    if (!takeSlot(game, stem, *image, *document)) return false;
    // Encoding the picture is most of a save's cost: it and the writing of both files leave the frame thread.
    background::start([stem, image, document] { writeTakenSlot(stem, *image, *document); });
    return true;
}

void finishSaving() {
    background::finish();
}

bool loadSaveData(Game& game, const std::wstring& stem) {
    if (!game.SysVars()) return false;
    if (applyingSlot(game)) {
        NHelper::OutputDebugStringN(
            Severity::error,
            L"\nERROR: (Services::loadSaveData) slot %s: a called script resumed by a "
            L"load asked for another load; ignored \n",
            stem.c_str());
        return false;
    }
    finishSaving(); // a slot saved just before is read whole
    SlotData slot;
    std::wstring why;
    if (!readSlotDocument(game, NHelper::ws2s(GamePath::readable(stem + L".xml")), slot, why)) {
        NHelper::OutputDebugStringN(
            Severity::error,
            L"\nERROR: (Services::loadSaveData) slot %s refused: %s. The game goes on as it was \n",
            stem.c_str(), why.c_str());
        return false;
    }
    NHelper::OutputDebugStringN(Severity::info, L"\nLOAD STARTED \n");
    forgetPages(game); // the loaded game's earlier pages are not this play's
    applySlot(game, slot);
    return true;
}

} // namespace qle::play
