#pragma once
// The entities every novel state owns outside the layer lists: the camera, the wait-for-input icon and the
// custom mouse cursor.
namespace qle {

class Game;

struct NovelState;

// Creates them for a new novel state; the wait icon shows the state's sysWaitInputIcon image when it has one.
void createSystemEntities(Game& game, NovelState& state);

} // namespace qle
