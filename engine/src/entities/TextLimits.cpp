/*
 * Clamps a script font size to 0..kMaxFontSize before the unsigned cast, so negatives never wrap:
 * -3 gives 0 silently, 5000 gives 1000 with a warning.
 */
#include "entities/TextLimits.h"

#include "support/NHelper.h"

namespace qle {

unsigned clampFontSize(int32_t size) {
    if (size < 0) return 0;
    if (size <= kMaxFontSize) return static_cast<unsigned>(size);
    NHelper::OutputDebugStringN(Severity::warning,
                                L"WARNING: font size %i is larger than %i pixels: %i is used \n", size,
                                kMaxFontSize, kMaxFontSize);
    return static_cast<unsigned>(kMaxFontSize);
}

} // namespace qle
