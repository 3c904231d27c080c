// Saving a slot (screenshot, then document, both replacing the old files only once both are written) and
// loading one (read and checked whole before the running game is torn down).
#include "play/SaveSlots.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <unistd.h>

#include "play/Play.h"
#include "play/SlotData.h"
#include "play/SlotWrite.h"
#include "script/NParser.h"
#include "services/Redraw.h"
#include "services/Services.h"
#include "support/AtomicFile.h"
#include "support/NHelper.h"

namespace qle::play {

void applySlot(SlotData& slot); // SaveApply.cpp

namespace {

// The scene as the slot's screenshot shows it: drawn with saveLoadStatus 2 (overlays, the wait icon and the
// cursor left out), nothing else of the frame run, so no timer, trigger or task can act in the middle of a
// save.
bool captureScene(NovelState& vars, sf::Image& out) {
    if (!Services::pRenderWindow) return false;
    ActivateRenderWindow();
    vars.saveLoadStatus = 2;
    sf::Texture shot;
    if (Services::pRenderTexture) {
        Services::pRenderTexture->clear(vars.clearColour.current());
        DrawEntities(*Services::pRenderTexture);
        Services::pRenderTexture->display();
        out = Services::pRenderTexture->getTexture().copyToImage();
    } else {
        Services::pRenderWindow->clear(vars.clearColour.current());
        DrawEntities(*Services::pRenderWindow);
        const sf::Vector2u size = Services::pRenderWindow->getSize();
        if (shot.create(size.x, size.y)) {
            shot.update(*Services::pRenderWindow);
            out = shot.copyToImage();
        }
    }
    vars.saveLoadStatus = 0;
    redraw::markChanged(); // the scene texture now holds the screenshot's picture, not the frame's
    return out.getSize().x > 0 && out.getSize().y > 0;
}

bool saveError(const std::wstring& stem, const wchar_t* what) {
    NHelper::OutputDebugStringN(
        L"\nERROR: (Services::saveSaveData) %s. slot:%s; the slot keeps its old files \n", what,
        stem.c_str());
    return false;
}

} // namespace

bool saveSaveData(const std::wstring& stem) {
    NovelState* vars = Services::SysVars();
    if (!vars) return false;
    const std::string base = NHelper::ws2s(Services::pathPrefix + stem);
    sf::Image image;
    if (!captureScene(*vars, image)) return saveError(stem, L"the screenshot could not be taken");
    NHelper::OutputDebugStringN(L"\nSAVE STARTED \n");
    const std::string document = buildSlotDocument(*vars);
    // Both files are written and flushed beside their targets first; only then are they renamed, picture
    // first, so a failure at any step leaves the old slot whole.
    std::string xmlTmp;
    if (!prepareFileAtomically(base + ".xml", document, xmlTmp))
        return saveError(stem, L"the document could not be written");
    const std::string pngTmp = temporaryPathFor(base + ".png", ".png");
    if (!image.saveToFile(pngTmp) || !syncFile(pngTmp)) {
        unlink(pngTmp.c_str());
        unlink(xmlTmp.c_str());
        return saveError(stem, L"the screenshot could not be written");
    }
    if (!commitFile(pngTmp, base + ".png")) {
        unlink(xmlTmp.c_str());
        return saveError(stem, L"the screenshot could not be put in place");
    }
    if (!commitFile(xmlTmp, base + ".xml")) return saveError(stem, L"the document could not be put in place");
    if (const auto main = Services::MainParser()) main->SaveCurReadlineTracker();
    NHelper::OutputDebugStringN(L"SAVE COMPLETE \n\n");
    return true;
}

bool loadSaveData(const std::wstring& stem) {
    if (!Services::SysVars()) return false;
    SlotData slot;
    std::wstring why;
    if (!readSlotDocument(NHelper::ws2s(Services::pathPrefix + stem + L".xml"), slot, why)) {
        NHelper::OutputDebugStringN(
            L"\nERROR: (Services::loadSaveData) slot %s refused: %s. The game goes on as it was \n",
            stem.c_str(), why.c_str());
        return false;
    }
    NHelper::OutputDebugStringN(L"\nLOAD STARTED \n");
    applySlot(slot);
    return true;
}

} // namespace qle::play
