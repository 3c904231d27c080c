// Ending a recorded play: the exported call hands the current game down, so the page still shown when the
// play ends becomes the recording's last checkpoint.
#include "host/Games.h"
#include "play/Replay.h"
#include "quillane/Engine.h"

QL_EXPORT void finishPlayRecording() {
    qle::play::replay::finish(&qle::currentGame());
}
