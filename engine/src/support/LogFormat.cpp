#include "support/LogFormat.h"

#include <cwchar>

namespace qle::logformat {
namespace {
bool isFlagOrDigit(wchar_t c) {
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0' || c == L'\'' || c == L'I' ||
           (c >= L'0' && c <= L'9') || c == L'$' || c == L'*' || c == L'.';
}
bool isLengthModifier(wchar_t c) {
    return c == L'h' || c == L'l' || c == L'L' || c == L'q' || c == L'j' || c == L'z' || c == L'Z' ||
           c == L't';
}
} // namespace

void widenConversions(const wchar_t* format, std::wstring& out) {
    out.clear();
    if (!format) return;
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        while (*p && isFlagOrDigit(*p))
            out += *p++;
        bool hasLength = false;
        while (*p && isLengthModifier(*p)) {
            hasLength = true;
            out += *p++;
        }
        if (!*p) break;
        if (!hasLength && (*p == L's' || *p == L'c')) out += L'l';
        out += *p++;
    }
}

bool formatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    // One rewritten format per thread, reused so that a log call does not allocate once warmed up.
    thread_local std::wstring widened;
    widenConversions(format, widened);
    const int written = std::vswprintf(buffer, capacity, widened.c_str(), args);
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

} // namespace qle::logformat
