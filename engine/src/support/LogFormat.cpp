/*
 * Turns the engine's wide log formats into text. It first tries a hand-written formatter for the
 * common conversions, then falls back to the C library's wide printf on a format rewritten so that
 * bare %s and %c read wide strings and characters. formatInto is the bounded path into a caller's
 * buffer, and formatUnbounded grows a memory stream instead. cutLongMessage shortens a message
 * after it is formatted. Each of the two format functions keeps its rewritten format in its own
 * thread_local string, so threads never share it.
 */
#include "support/LogFormat.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>
#include <sys/types.h>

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

// Writes into a caller's buffer; full() once anything did not fit.
class Out {
public:
    // m_end points at the last slot, so text fills at most capacity-1 characters and finish()
    // always has room for the zero; capacity must be at least 1.
    Out(wchar_t* buffer, size_t capacity) : m_at(buffer), m_end(buffer + capacity - 1) {}
    void put(wchar_t c) {
        if (m_at < m_end)
            *m_at++ = c;
        else
            m_full = true;
    }
    void put(const wchar_t* s, size_t n) {
        // All or nothing: a string that does not fit is dropped whole and only marks the output
        // full.
        if (static_cast<size_t>(m_end - m_at) < n) {
            m_full = true;
            return;
        }
        std::wmemcpy(m_at, s, n);
        m_at += n;
    }
    void putNarrow(const char* s, const char* end) {
        for (; s < end; ++s)
            put(static_cast<wchar_t>(*s));
    }
    template <typename T> void number(T value, int base) {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, value, base);
        putNarrow(digits, done.ptr);
    }
    bool full() const { return m_full; }
    void finish() { *m_at = L'\0'; }

private:
    wchar_t* m_at;
    wchar_t* const m_end; // the last place, kept for the terminating zero
    bool m_full = false;
};

enum class Length { none, l, ll, z };

// The conversions nearly every log line uses (%s %c %d %i %u %x, with l, ll or z, and %%), without
// flags, width or precision, written directly: the C library's wide printf costs several times more
// and a page read while skipping logs about seven lines. False for anything else (the caller then
// formats with the C library from the start).
bool formatSimple(Out& out, const wchar_t* p, va_list args) {
    while (*p) {
        const wchar_t* next = std::wcschr(p, L'%');
        if (!next) {
            out.put(p, std::wcslen(p));
            break;
        }
        out.put(p, static_cast<size_t>(next - p));
        p = next + 1;
        Length length = Length::none;
        if (*p == L'l') {
            ++p;
            length = Length::l;
            if (*p == L'l') ++p, length = Length::ll;
        } else if (*p == L'z') {
            ++p;
            length = Length::z;
        }
        switch (*p++) {
        case L'%':
            if (length != Length::none) return false;
            out.put(L'%');
            break;
        case L's': {
            if (length != Length::none && length != Length::l) return false;
            const wchar_t* s = va_arg(args, const wchar_t*);
            if (!s) s = L"(null)";
            out.put(s, std::wcslen(s));
            break;
        }
        case L'c':
            if (length != Length::none && length != Length::l) return false;
            out.put(static_cast<wchar_t>(va_arg(args, wint_t)));
            break;
        case L'd':
        case L'i':
            if (length == Length::none)
                out.number(va_arg(args, int), 10);
            else if (length == Length::l)
                out.number(va_arg(args, long), 10);
            else if (length == Length::ll)
                out.number(va_arg(args, long long), 10);
            else
                out.number(va_arg(args, ssize_t), 10);
            break;
        case L'u':
        case L'x': {
            const int base = p[-1] == L'u' ? 10 : 16;
            if (length == Length::none)
                out.number(va_arg(args, unsigned), base);
            else if (length == Length::l)
                out.number(va_arg(args, unsigned long), base);
            else if (length == Length::ll)
                out.number(va_arg(args, unsigned long long), base);
            else
                out.number(va_arg(args, size_t), base);
            break;
        }
        default:
            return false;
        }
        // Stopping at the first overflow returns false, so formatInto retries the whole message
        // with vswprintf, which then finds it too long as well.
        if (out.full()) return false;
    }
    if (out.full()) return false;
    out.finish();
    return true;
}
} // namespace

void widenConversions(const wchar_t* format, std::wstring& out) {
    out.clear();
    if (!format) return;
    const wchar_t* p = format;
    while (*p) {
        const wchar_t* next = std::wcschr(p, L'%');
        if (!next) {
            out.append(p);
            return;
        }
        out.append(p, static_cast<size_t>(next - p));
        p = next;
        // The % itself is copied; a "%%" pair is copied whole and never widened.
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
        // A format that ends inside a conversion is kept as far as it was copied, with no l added.
        if (!*p) break;
        // A length modifier that is already present wins: "%hs" stays narrow and "%ls" is not
        // doubled.
        if (!hasLength && (*p == L's' || *p == L'c')) out += L'l';
        out += *p++;
    }
}

bool formatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    if (capacity == 0) return false;
    {
        va_list simpleArgs;
        // va_copy leaves args unread for the fallback, so vswprintf still starts from the first
        // argument even after formatSimple has consumed some.
        va_copy(simpleArgs, args);
        Out out(buffer, capacity);
        const bool done = format && formatSimple(out, format, simpleArgs);
        va_end(simpleArgs);
        if (done) return true;
    }
    // One rewritten format per thread, reused so that a log call does not allocate once warmed up.
    thread_local std::wstring widened;
    widenConversions(format, widened);
    const int written = std::vswprintf(buffer, capacity, widened.c_str(), args);
    // vswprintf returns a negative value when the text would not fit or the format is invalid;
    // both cases leave an empty string.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

bool formatUnbounded(std::wstring& out, const wchar_t* format, va_list args) {
    out.clear();
    if (!format) return false;
    thread_local std::wstring widened;
    widenConversions(format, widened);
    wchar_t* text = nullptr;
    size_t size = 0;
    // open_wmemstream grows its own buffer as vfwprintf writes, so no length is needed up front.
    FILE* stream = open_wmemstream(&text, &size);
    if (!stream) return false;
    const int written = std::vfwprintf(stream, widened.c_str(), args);
    // fclose sets text and size to the final content, so it must come before they are read; text
    // is freed afterwards.
    std::fclose(stream);
    if (written >= 0 && text) out.assign(text, size);
    std::free(text);
    return written >= 0;
}

void cutLongMessage(std::wstring& message, size_t limit) {
    if (message.size() <= limit) return;
    const std::wstring_view head = std::wstring_view(message).substr(0, limit);
    const bool errorOnlyInCut =
        head.find(L"ERROR") == std::wstring_view::npos && message.find(L"ERROR") != std::wstring::npos;
    // With 5000 characters and a limit of 4096, the note reads " [... 904 more characters cut]\n"
    // and follows the first 4096 characters.
    const std::wstring note = L" [... " + std::to_wstring(message.size() - limit) + L" more characters" +
                              (errorOnlyInCut ? L" of an ERROR" : L"") + L" cut]\n";
    message.resize(limit);
    message += note;
}

} // namespace qle::logformat
