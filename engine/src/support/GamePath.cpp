#include "support/GamePath.h"

namespace qle {

std::wstring GamePath::prefix;

} // namespace qle
