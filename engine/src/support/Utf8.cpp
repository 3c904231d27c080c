/*
 * Passes the engine's ws2s and s2ws calls straight to the platform's UTF-8 conversions.
 */
#include "platform/Utf8.h"
#include "support/NHelper.h"

namespace qle::NHelper {

std::string ws2s(const std::wstring& text) {
    return platform::toUtf8(text);
}

std::wstring s2ws(const std::string& text) {
    return platform::fromUtf8(text);
}

} // namespace qle::NHelper
