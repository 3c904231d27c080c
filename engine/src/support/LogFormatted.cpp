/*
 * Formats a message at once into a 1024-character buffer and passes the finished text to
 * NHelper::OutputDebugStringN, as the argument of "%s" once a novel state exists, so its own
 * percent signs are not read as conversions.
 */
#include <cstdarg>
#include <cwchar>
#include <string>

#include "support/LogContext.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle {

void LogFormatted(Severity severity, const wchar_t* format, ...) {
    // Engine formats pass wide strings for %s; the C library reads %s as narrow, so say %ls.
    std::wstring wide;
    for (const wchar_t* p = format; *p; ++p) {
        wide += *p;
        if (*p != L'%') continue;
        // A "%%" pair is copied whole, so its second % never starts a conversion.
        if (p[1] == L'%') {
            wide += *++p;
        } else if (p[1] == L's') {
            wide += L'l';
        }
    }
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], wide.c_str(), args);
    va_end(args);
    if (n < 0) buffer[sizeof buffer / sizeof buffer[0] - 1] = L'\0';
    const LogContext& context = logContext();
    if (context.hasNovelState && context.hasNovelState())
        NHelper::OutputDebugStringN(severity, L"%s", buffer);
    else
        NHelper::OutputDebugStringN(severity, buffer);
}

} // namespace qle
