#pragma once
// The entity type byte. Commands select entities by it; the command file gives most types a script word.
#include <cstdint>

namespace qle {

enum NType : uint8_t {
    NTYPE_NONE = 0, // the backlog keeps this value
    NTYPE_ALL = 1,  // only ever a query: every type
    NTYPE_CG = 2,
    NTYPE_BG = 3,
    NTYPE_TEXTBOX = 4,
    NTYPE_BUTTON = 5,
    NTYPE_SFX = 6,
    NTYPE_VOICE = 7,
    NTYPE_BGVOICE = 8,
    NTYPE_MOVIE = 9,
    NTYPE_PARTICLE = 10,
    NTYPE_SYSBUTTON = 11,
    NTYPE_TRACKBAR = 12,
    NTYPE_CAMERA = 13,
    NTYPE_BACKLOG = 14,
    NTYPE_BACKLOG_TEXTBOX = 15,
    NTYPE_BGM = 16,
    NTYPE_WAIT_ICON = 17,
    NTYPE_MOUSE_CURSOR = 18,
};

} // namespace qle
