#include "support/LogWorker.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include <SFML/System/Err.hpp>

#include "platform/DebugOutput.h"
#include "platform/Utf8.h"
#include "support/LibraryLog.h"
#include "support/NHelper.h"

namespace qle {

namespace {
struct PendingLibraryText {
    char text[LibraryStream::kLineBytes];
    size_t size = 0;
};
PendingLibraryText& pendingLibraryText() {
    thread_local PendingLibraryText pending;
    return pending;
}
} // namespace

void LibraryStream::forward() {
    PendingLibraryText& pending = pendingLibraryText();
    if (pending.size == 0) return;
    logLibraryText("SFML", std::string_view(pending.text, pending.size));
    pending.size = 0;
}

LibraryStream::int_type LibraryStream::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize LibraryStream::xsputn(const char* s, std::streamsize n) {
    PendingLibraryText& pending = pendingLibraryText();
    for (size_t left = static_cast<size_t>(n); left > 0;) {
        const size_t part = std::min(left, kLineBytes - pending.size);
        std::memcpy(pending.text + pending.size, s, part);
        pending.size += part;
        s += part;
        left -= part;
        if (pending.size == kLineBytes) forward();
    }
    return n;
}

int LibraryStream::sync() {
    forward();
    return 0;
}

// A forked child has a copy of the worker but not its thread: joining it at exit would wait forever and
// queued messages would never be written. The queue's lock is taken across fork() so the child's copy is
// consistent; in the child the worker counts as stopped and later messages go to the debugger output only.
namespace NHelper {
struct ForkGuard {
    static inline LogWorker* live = nullptr;
    static void prepare() {
        if (!live) return;
        live->m_mutex.lock();
    }
    static void parent() {
        if (!live) return;
        live->m_mutex.unlock();
    }
    static void child() {
        if (!live) return;
        live->m_forkedChild = live->m_closing = live->m_stopped = true;
        live->m_queue.clear();
        live->m_mutex.unlock();
    }
};
} // namespace NHelper

namespace {
// The loop filter's clock: the steady clock itself, not platform::nowMs, which tests replace from their own
// thread.
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string startLine() {
    char stamp[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H:%M:%S", &local);
    return std::string("LOG START TIME (d-m-y): ") + stamp + "\n\n";
}
} // namespace

NHelper::LogWorker::LogWorker(const std::string& path) {
    start(path, O_TRUNC);
    static const bool registered = pthread_atfork(NHelper::ForkGuard::prepare, NHelper::ForkGuard::parent,
                                                  NHelper::ForkGuard::child) == 0;
    (void)registered;
    NHelper::ForkGuard::live = this;
    librarylog::setWakeHook([] {
        if (LogWorker* worker = NHelper::ForkGuard::live) worker->wakeForLibraryText();
    });
}

void NHelper::LogWorker::wakeForLibraryText() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closing) return;
        m_libraryWake = true;
    }
    m_wake.notify_one();
}

NHelper::LogWorker::~LogWorker() {
    close();
}

void NHelper::LogWorker::enqueue(std::wstring_view message, Severity severity) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_forkedChild && !message.empty()) platform::debugOutput(NHelper::ws2s(std::wstring(message)));
    if (m_closing) return;
    m_queue.push(message, severity);
    ++m_enqueued;
    // Waking the worker costs a system call; skip it while the worker is busy and will look again anyway.
    const bool wake = m_workerWaiting;
    lock.unlock();
    if (wake) m_wake.notify_one();
}

void NHelper::LogWorker::flush() {
    enqueue(std::wstring_view(),
            Severity::info); // writes nothing itself, but what libraries printed is written after it
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = m_enqueued;
    m_written.wait(lock, [&] { return m_done >= target || m_stopped; });
}

void NHelper::LogWorker::close() {
    if (m_forkedChild) return;
    m_capture.forward();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    if (!m_thread.joinable()) return;
    m_thread.join();
    if (sf::err().rdbuf() == &m_capture) sf::err().rdbuf(m_previousErr);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_written.notify_all();
}

void NHelper::LogWorker::reopen(const std::string& path) {
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_forkedChild || !m_stopped) return;
        // Before the thread starts: a worker that saw the close flag would end at once.
        m_closing = m_stopped = false;
    }
    start(path, O_APPEND);
}

// Called with no thread running: from the constructor, or from reopen() after close() joined the thread.
void NHelper::LogWorker::start(const std::string& path, int mode) {
    // Plain descriptor writes: the messages the worker takes reach the file together in one write(2) before
    // it waits again, so nothing waits in a user buffer if the process dies, and other programs can read the
    // file while the game runs.
    m_path = path;
    m_fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0644);
    // Said once: the whole log repeated on the terminal, line by line, buried the errors a player must see.
    // No path: a log kept in no file, as asked (DebugLog::keepNoFile).
    if (m_fd < 0 && !path.empty())
        platform::terminalOutput("qlplay: " + path + " cannot be written (" + std::strerror(errno) +
                                 "): the log is not kept; errors still appear here\n");
    const off_t size = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_END) : 0;
    m_fileBytes = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (m_fd >= 0) writeFile(startLine());
    m_previousErr = sf::err().rdbuf(&m_capture);
    m_thread = std::thread([this] { run(); });
}

bool NHelper::LogWorker::isClosed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closing;
}

void NHelper::LogWorker::run() {
    MessageQueue batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workerWaiting = true;
            m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWakeMs),
                            [&] { return !m_queue.empty() || m_closing || m_libraryWake; });
            m_workerWaiting = false;
            m_libraryWake = false;
            if (m_queue.empty() && m_closing) break; // everything queued before the close is written
            batch.swap(m_queue);
        }
        writeBatch(batch);
        const uint64_t count = batch.size();
        batch.clear();
        batch.trim();
        if (count == 0) continue; // a quiet spell: library text only
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done += count;
            m_written.notify_all();
        }
        // Messages come in bursts (a page read while skipping logs about seven lines). Lingering a moment
        // before waiting again lets the burst gather, so the game thread does not pay a wake-up (a system
        // call) for every line; flush() and close() still return as soon as what they wait for is written.
        std::this_thread::sleep_for(std::chrono::microseconds(kLingerMicroseconds));
    }
    // The end of a loop being collapsed and a repeat count still open are written before the file closes.
    std::string chunk;
    platform::appendUtf8(chunk, m_loops.finish());
    appendLibraryText(chunk, platform::debugOutputMirrored(), true);
    writeFile(chunk);
}

// One write(2) per batch rather than per message: a page read while skipping logs about seven lines. An
// empty batch (the worker woke with nothing queued) writes what libraries printed meanwhile.
void NHelper::LogWorker::writeBatch(MessageQueue& batch) {
    std::string chunk;
    const bool mirrored = platform::debugOutputMirrored();
    if (batch.empty()) appendLibraryText(chunk, mirrored, false);
    // A write never makes the file pass its limit by more than a small part of it.
    const size_t chunkBytes = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, m_maxFileBytes.load() / 8));
    for (size_t i = 0; i < batch.size(); ++i) {
        concurrentLogger(batch.at(i), batch.severityAt(i), chunk, mirrored);
        if (chunk.size() < chunkBytes) continue;
        writeFile(chunk);
        chunk.clear();
    }
    writeFile(chunk);
}

void NHelper::LogWorker::concurrentLogger(std::wstring_view message, Severity severity, std::string& chunk,
                                          bool mirrored) {
    // Without debug.txt the debugger output (standard error when QUILLANE_LOG=stderr) is the only place left
    // for the log; errors reach the terminal anyway, with their script and line.
    if (m_fd < 0) {
        if (message.empty()) return;
        platform::debugOutput(NHelper::ws2s(std::wstring(message)));
        platform::debugOutput(std::string("\nERROR. (NHelper::concurrentLogger) DEBUG FILE NOT OPEN \n"));
        return;
    }
    const size_t start = chunk.size();
    keepFirstError(message, severity);
    m_note.clear();
    const bool admitted =
        !m_collapseLoops.load(std::memory_order_relaxed) || m_loops.admit(message, &steadyMs, m_note);
    if (!m_note.empty()) platform::appendUtf8(chunk, m_note);
    if (admitted) platform::appendUtf8(chunk, message);
    if (mirrored && chunk.size() > start) platform::terminalOutput(chunk.substr(start));
    if (librarylog::pending()) appendLibraryText(chunk, mirrored, false);
}

void NHelper::LogWorker::appendLibraryText(std::string& chunk, bool mirrored, bool force) {
    const size_t start = chunk.size();
    librarylog::takeInto(chunk, force);
    if (mirrored && chunk.size() > start) platform::terminalOutput(chunk.substr(start));
}

// The first error of the run heads every debug.txt that follows a rotation: it is often the cause of what
// fills the rest.
void NHelper::LogWorker::keepFirstError(std::wstring_view message, Severity severity) {
    if (!m_firstError.empty() || severity != Severity::error || message.empty()) return;
    m_firstError.assign(message.substr(0, kFirstErrorChars));
    if (m_firstError.back() != L'\n') m_firstError += L'\n';
}

void NHelper::LogWorker::rotate() {
    const std::string old = m_path.size() > 4 && m_path.compare(m_path.size() - 4, 4, ".txt") == 0
                                ? m_path.substr(0, m_path.size() - 4) + ".old.txt"
                                : m_path + ".old";
    ::close(m_fd);
    std::rename(m_path.c_str(), old.c_str());
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_fileBytes = 0;
    if (m_fd < 0) return;
    const uint64_t limit = m_maxFileBytes.load();
    const std::string mb = limit >= 1024 * 1024 ? std::to_string(limit / (1024 * 1024)) + " MB"
                                                : std::to_string(limit / 1024) + " KB";
    std::string head = startLine();
    head.insert(0, "debug.txt reached its limit (" + mb + "): the lines before these are in debug.old.txt\n");
    if (!m_firstError.empty()) {
        head += "The first ERROR of this run:\n";
        platform::appendUtf8(head, m_firstError);
        head += "\n";
    }
    writeFile(head);
    if (m_rotatedOnce) return;
    m_rotatedOnce = true;
    platform::terminalOutput("quillane: debug.txt reached " + mb +
                             "; older lines were moved to debug.old.txt\n");
}

void NHelper::LogWorker::writeFile(const std::string& utf8) {
    if (m_fd >= 0 && m_fileBytes > 0 && m_fileBytes + utf8.size() > m_maxFileBytes.load()) rotate();
    if (m_fd < 0) return;
    m_fileBytes += utf8.size();
    size_t done = 0;
    while (done < utf8.size()) {
        const ssize_t n = ::write(m_fd, utf8.data() + done, utf8.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

} // namespace qle
