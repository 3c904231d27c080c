// The engine-wide log call. Messages are formatted on the calling thread and handed to the log worker,
// which writes them to the debugger output and debug.txt; during play, errors are also shown to the player
// with the current script position.
#include "support/GamePath.h"
#include "support/DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <string_view>

#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "quillane/Engine.h"
#include "support/LogContext.h"
#include "support/LogFormat.h"
#include "support/LogWorker.h"
#include "support/NHelper.h"
#include "support/RepeatFilter.h"

namespace qle {
namespace {
constexpr size_t kFormatBufferSize = 1024;
// Longest message written whole; a longer one (a script line's 100,000-letter name) is cut.
constexpr size_t kMaxMessageLength = 8192;

// Closes the worker when the library unloads, so that every queued message is written. The worker object
// itself is never destroyed: code running later in static destruction may still log, and its messages
// must find a closed worker rather than a destroyed one.
struct WorkerCloser {
    NHelper::LogWorker* worker;
    ~WorkerCloser() { worker->close(); }
};

NHelper::LogWorker& worker() {
    static NHelper::LogWorker* const instance = [] {
        auto* created = new NHelper::LogWorker(DebugLog::filePath());
        static WorkerCloser closer{created};
        return created;
    }();
    return *instance;
}

RepeatFilter& boxFilter() {
    static RepeatFilter* const filter = new RepeatFilter();
    return *filter;
}

std::atomic<DebugLog::PlayObserver> g_playObserver{nullptr};

bool scriptPosition(const LogContext& ctx, std::wstring& script, int& line) {
    return ctx.scriptPosition && ctx.scriptPosition(script, line);
}

void tellObserver(Severity severity, const wchar_t* message, const LogContext& ctx) {
    const DebugLog::PlayObserver observer = g_playObserver.load();
    if (!observer) return;
    std::wstring script;
    int line = 0;
    scriptPosition(ctx, script, line);
    observer(severity, message, script, line);
}

void showErrorBox(const wchar_t* message, const LogContext& ctx) {
    std::wstring text = L"[Quillane] " + std::wstring(message) + L"\n";
    std::wstring script;
    int line = 0;
    if (ctx.scriptPosition && ctx.scriptPosition(script, line))
        text += L"script: (" + script + L") lineno: " + std::to_wstring(line);
    // Every error is counted (autoplay's report), also those whose box repeats one just shown.
    tellObserver(Severity::error, message, ctx);
    if (!boxFilter().admit(text, platform::nowMs())) return;
    platform::showMessageBox(text);
    boxFilter().touch(text, platform::nowMs());
}

// An error that no box put on standard error still reaches the terminal, on one line with its script
// position; the full mirror of the log is opt-in (platform::debugOutput).
void errorToTerminal(const wchar_t* message, const LogContext& ctx, bool boxed) {
    if (platform::debugOutputMirrored() || (boxed && platform::messageBoxIsHeadless())) return;
    std::wstring text = L"quillane:";
    bool space = true;
    for (const wchar_t* c = message; *c; ++c) {
        const bool blank = *c == L' ' || *c == L'\n' || *c == L'\r' || *c == L'\t';
        if (blank) {
            space = true;
            continue;
        }
        if (space) text += L' ';
        space = false;
        text += *c;
    }
    std::wstring script;
    int line = 0;
    if (scriptPosition(ctx, script, line))
        text += L" (script " + script + L", line " + std::to_wstring(line) + L")";
    platform::terminalOutput(text + L"\n");
}

void reportFailure(const std::exception* error) {
    // Logging the exception goes through the same path; never recurse more than once.
    thread_local bool reporting = false;
    platform::terminalOutput(std::string("[OutputDebugStringN] Something went wrong\n"));
    if (!error || reporting) return;
    reporting = true;
    NHelper::OutputDebugStringN(Severity::warning, L"[Caught Exception] %s\n",
                                NHelper::s2ws(error->what()).c_str());
    reporting = false;
}

// Formats into a buffer of the calling thread (any thread may log without a lock). A message longer than
// the buffer is formatted again without a size limit and cut to kMaxMessageLength, so its head and its
// severity reach the log instead of nothing.
const wchar_t* formatMessage(const wchar_t* format, va_list args) {
    thread_local wchar_t buffer[kFormatBufferSize];
    va_list again;
    va_copy(again, args);
    const bool fits = logformat::formatInto(buffer, kFormatBufferSize, format, args);
    if (fits) {
        va_end(again);
        return buffer;
    }
    thread_local std::wstring longer;
    const bool formatted = logformat::formatUnbounded(longer, format, again);
    va_end(again);
    if (!formatted) {
        platform::terminalOutput(std::string("[OutputDebugStringN] invalid format: message dropped\n"));
        return L"";
    }
    logformat::cutLongMessage(longer, kMaxMessageLength);
    return longer.c_str();
}

// args == nullptr: format is plain text and is never expanded.
void logMessage(Severity severity, const wchar_t* format, va_list* args) {
    if (!format) return;
    try {
        NHelper::LogWorker& log = worker();
        if (std::wcscmp(format, DebugLog::kCloseMarker) == 0) {
            log.close();
            return;
        }
        const LogContext& ctx = logContext();
        if (!ctx.hasNovelState || !ctx.hasNovelState()) {
            // Too early to know whether logging is wanted: keep the text, unexpanded.
            log.enqueue(format, severity);
            return;
        }
        if (ctx.loggingEnabled && !ctx.loggingEnabled()) return;

        const wchar_t* message = format;
        if (args) message = formatMessage(format, *args);
        const bool playing = ctx.gameMode && ctx.gameMode();
        if (severity == Severity::error) {
            if (playing) showErrorBox(message, ctx);
            errorToTerminal(message, ctx, playing);
        } else if (severity == Severity::warning && playing) {
            tellObserver(severity, message, ctx);
        }
        log.enqueue(message, severity);
    } catch (const std::exception& e) {
        reportFailure(&e);
    } catch (...) {
        reportFailure(nullptr);
    }
}
} // namespace

namespace DebugLog {
namespace {
bool g_noFile = false;
}

void keepNoFile() {
    g_noFile = true;
}

std::string filePath() {
    return g_noFile ? std::string() : NHelper::ws2s(GamePath::writable(GamePath::logName));
}

void flush() {
    try {
        worker().flush();
    } catch (...) {
        reportFailure(nullptr);
    }
}

void close() {
    logMessage(Severity::info, kCloseMarker, nullptr);
}

void keepEveryMessageForTesting() {
    worker().setCollapseLoops(false);
}

void setMaxFileBytesForTesting(uint64_t bytes) {
    worker().setMaxFileBytesForTesting(bytes);
}

void reopen() {
    try {
        worker().reopen(filePath());
    } catch (...) {
        reportFailure(nullptr);
    }
}

void setPlayObserver(PlayObserver observer) {
    g_playObserver.store(observer);
}

void logText(Severity severity, const std::wstring& text) {
    logMessage(severity, text.c_str(), nullptr);
}

Severity severityInText(std::wstring_view text) {
    // find looks for the first letter with wmemchr, which is vectorised.
    if (text.find(L"ERROR") != std::wstring_view::npos) return Severity::error;
    if (text.find(L"WARNING") != std::wstring_view::npos) return Severity::warning;
    return Severity::info;
}
} // namespace DebugLog

void NHelper::OutputDebugStringN(Severity severity, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    logMessage(severity, format, &args);
    va_end(args);
}

} // namespace qle

// A host's text is never used as a format, so "50% done" arrives unchanged and a stray "%s" cannot read
// arguments that were never passed. The host has no way to give a severity: its text says it.
QL_EXPORT void OutputDebugStringN(const wchar_t* text) {
    if (text) qle::DebugLog::logText(qle::DebugLog::severityInText(text), text);
}
