#pragma once
// Placeholder until the script parser lands: the parser stack.
#include <deque>
#include <memory>

#include "script/Parser.h"

namespace qle {

class NParser {
public:
    std::deque<std::shared_ptr<Parser>> m_parserDeque;
};

} // namespace qle
