#include "entities/NameBox.h"

#include "entities/Textbox.h"
#include "services/Game.h"

namespace qle {

namespace {

const Characters* activeCharacters(Game& game) {
    const NovelState* vars = game.SysVars();
    return vars && vars->characters.active() ? &vars->characters : nullptr;
}

// Looked up in the text as the box holds it (no copy): it runs for each text box drawn in such a game.
bool showsSpeakerName(const sTextbox& s) {
    static const sf::String reference = std::wstring(L"{{") + kSpeakerVariable + L"}}";
    return s.getString().find(reference) != sf::String::InvalidPos;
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
