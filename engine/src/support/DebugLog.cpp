// Interim log: writes synchronously to standard error. Replaced by the worker-thread log.
#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "quillane/Engine.h"
#include "support/NHelper.h"

namespace qle::NHelper {
void OutputDebugStringN(const wchar_t* format, ...) {
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, 1024, format, args);
    va_end(args);
    std::fputs(ws2s(buffer).c_str(), stderr);
}
} // namespace qle::NHelper

QL_EXPORT void OutputDebugStringN(const wchar_t* text) { qle::NHelper::OutputDebugStringN(L"%ls", text); }
