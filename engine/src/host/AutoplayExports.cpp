// The autoplay exports that act on a game: they hand the current one to the play layer.
#include "host/Games.h"
#include "play/Autoplay.h"
#include "quillane/Engine.h"

QL_EXPORT void setAutoplay(const wchar_t* shotsDir) {
    qle::play::startAutoplay(qle::currentGame(), shotsDir);
}

QL_EXPORT bool UpdateAutoplay() {
    return qle::play::updateAutoplay(qle::currentGame());
}
