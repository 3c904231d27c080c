#include "entities/NameBox.h"

#include "entities/Textbox.h"
#include "services/Game.h"

namespace qle {

namespace {

const Characters* activeCharacters(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->characters.active() ? &vars->characters : nullptr;
}

bool showsSpeakerName(const sTextbox& s) {
    static const std::wstring reference = std::wstring(L"{{") + kSpeakerVariable + L"}}";
    return s.getString().toWideString().find(reference) != std::wstring::npos;
}

} // namespace

bool hiddenInNarration(Game& game, NEntity& entity) {
    const Characters* characters = activeCharacters(game);
    if (!characters || characters->speaking()) return false;
    if (!characters->nameFrame.empty() && entity.getName() == characters->nameFrame) return true;
    return entity.getNType() == NTYPE_TEXTBOX &&
           showsSpeakerName(static_cast<NTextbox&>(entity).getCurrentTextState());
}

void colourSpeakerName(Game& game, sTextbox& shown) {
    const Characters* characters = activeCharacters(game);
    const Character* speaking = characters ? characters->speaking() : nullptr;
    if (!speaking || !speaking->hasColour || !showsSpeakerName(shown)) return;
    const sf::Color c = speaking->colour;
    shown.setFillColor(sf::Color(c.r, c.g, c.b, shown.getFillColor().a));
}

} // namespace qle
