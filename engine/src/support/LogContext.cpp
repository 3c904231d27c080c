/*
 * Holds the one LogContext that setLogContext copies in and logContext returns.
 */
#include "support/LogContext.h"

namespace qle {
namespace {
LogContext g_context;
}
void setLogContext(const LogContext& context) {
    g_context = context;
}
const LogContext& logContext() {
    return g_context;
}
} // namespace qle
