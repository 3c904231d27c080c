#pragma once
// The name box of a game that declares characters: the labels showing {{backlogName}} and the frame the
// script names with nameFrame. Narration (no character speaking) hides both; a character with a colour has
// its name drawn in it. Decided when drawing, from the novel state, so a load or a rollback shows them as
// the page had them. A game without characters draws them as it always did.
namespace qle {

class Game;
class NEntity;
class sTextbox;

// The entity is the name frame or a name label and no character speaks.
bool hiddenInNarration(Game& game, NEntity& entity);
// A name label about to be drawn takes the colour of the character speaking, when it has one.
void colourSpeakerName(Game& game, sTextbox& shown);

} // namespace qle
