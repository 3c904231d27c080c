#pragma once
// Control of the debug log beyond the log call itself (NHelper::OutputDebugStringN): closing, waiting for
// the writer, and the host's verbatim text.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/LogSeverity.h"

namespace qle::DebugLog {

// The text that, logged on its own, closes the log: queued messages are written, later ones are dropped.
constexpr const wchar_t* kCloseMarker = L"__CLOSE_DEBUG_LOG__";

// Where debug.txt is written: GamePath::prefix + "debug.txt", relative to the current directory; empty after
// keepNoFile.
std::string filePath();

// Before the first message: the log writes no file at all (a tool that only lists, such as qlplay
// --commands, leaves the game folder as it found it).
void keepNoFile();

// Blocks until every message logged before the call is in debug.txt (returns at once after the close).
void flush();

// Tests: debug.txt's size limit (moved to debug.old.txt beyond it), so a rotation needs no 16 MB of text.
void setMaxFileBytesForTesting(uint64_t bytes);

// Tests that count a message repeated many times: every message is written, no loop is collapsed.
void keepEveryMessageForTesting();

// Same as logging kCloseMarker.
void close();

// Opens the log again after a close, appending to debug.txt: called when the engine starts, so a host that
// destroys the engine and creates it again in one process keeps one log. Nothing while the log is open.
void reopen();

// Logs text exactly as given (never read as a format) under the same rules as every message: dropped
// while logging is disabled, shown in a box when it is an error during play.
void logText(Severity severity, const std::wstring& text);

// The severity of a text that comes from outside the engine with none (a host's log line): it says so as
// the log's own texts do, "ERROR" for an error, else "WARNING" for a warning, else info.
Severity severityInText(std::wstring_view text);

// Called during play with every warning, and with every error a box was shown for (an error repeated
// within moments opens no second box and is not reported again), with the message and its script position
// (empty script and line 0 when there is no parser): autoplay counts errors, and a strict run collects
// warnings. nullptr: nobody is told.
using PlayObserver = void (*)(Severity severity, const std::wstring& message, const std::wstring& script,
                              int line);
void setPlayObserver(PlayObserver observer);

} // namespace qle::DebugLog
