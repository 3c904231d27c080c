#pragma once
// Formatting of log messages. The engine's log formats use %s for wide strings, as the rest of the engine
// is wide; glibc's wide printf reads a bare %s (and %c) as narrow, so formats are rewritten before use.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace qle::logformat {

// Copies format into out with every %s / %c that has no length modifier turned into %ls / %lc. Flags,
// width, precision and positional forms are kept ("%-10s" -> "%-10ls", "%1$s" -> "%1$ls"); "%%" is kept.
void widenConversions(const wchar_t* format, std::wstring& out);

// Formats into buffer (capacity characters including the terminating zero) after widening the format.
// Returns false when the result does not fit or the format is invalid; buffer is then an empty string.
bool formatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);

// Formats into out without a size limit (for a message too long for formatInto). False for an invalid
// format.
bool formatUnbounded(std::wstring& out, const wchar_t* format, va_list args);

// Cuts message to about limit characters, keeping its head, a note of how much was cut and its final line
// feed. When the word ERROR was only in the cut part the note says ERROR, so the message keeps its severity.
void cutLongMessage(std::wstring& message, size_t limit);

} // namespace qle::logformat
