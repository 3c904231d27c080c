#include "support/LogWorker.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include <SFML/System/Err.hpp>

#include "platform/DebugOutput.h"
#include "platform/Utf8.h"
#include "support/NHelper.h"

namespace qle {

std::string CaptureBuffer::take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    out.swap(m_text);
    return out;
}

CaptureBuffer::int_type CaptureBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text += traits_type::to_char_type(c);
    return c;
}

std::streamsize CaptureBuffer::xsputn(const char* s, std::streamsize n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.append(s, static_cast<size_t>(n));
    return n;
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
        live->m_capture.lock();
    }
    static void parent() {
        if (!live) return;
        live->m_capture.unlock();
        live->m_mutex.unlock();
    }
    static void child() {
        if (!live) return;
        live->m_forkedChild = live->m_closing = live->m_stopped = true;
        live->m_queue.clear();
        live->m_capture.unlock();
        live->m_mutex.unlock();
    }
};
} // namespace NHelper

namespace {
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
}

NHelper::LogWorker::~LogWorker() {
    close();
}

void NHelper::LogWorker::enqueue(std::wstring_view message) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_forkedChild) platform::debugOutput(NHelper::ws2s(std::wstring(message)));
    if (m_closing) return;
    m_queue.push(message);
    ++m_enqueued;
    // Waking the worker costs a system call; skip it while the worker is busy and will look again anyway.
    const bool wake = m_workerWaiting;
    lock.unlock();
    if (wake) m_wake.notify_one();
}

void NHelper::LogWorker::flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = m_enqueued;
    m_written.wait(lock, [&] { return m_done >= target || m_stopped; });
}

void NHelper::LogWorker::close() {
    if (m_forkedChild) return;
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
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0644);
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
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_closing; });
            m_workerWaiting = false;
            if (m_queue.empty()) return; // closing, and everything queued before it is written
            batch.swap(m_queue);
        }
        // One write(2) per batch rather than per message: a page read while skipping logs about seven lines.
        std::string chunk;
        const bool mirrored = platform::debugOutputMirrored();
        for (size_t i = 0; i < batch.size(); ++i) {
            concurrentLogger(batch.at(i), chunk, mirrored);
            if (chunk.size() < kChunkBytes) continue;
            writeFile(chunk);
            chunk.clear();
        }
        writeFile(chunk);
        const uint64_t count = batch.size();
        batch.clear();
        batch.trim();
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
}

void NHelper::LogWorker::concurrentLogger(std::wstring_view message, std::string& chunk, bool mirrored) {
    // Without debug.txt the terminal is the only place left for the log.
    if (m_fd < 0) {
        platform::terminalOutput(NHelper::ws2s(std::wstring(message)));
        platform::terminalOutput(std::string("\nERROR. (NHelper::concurrentLogger) DEBUG FILE NOT OPEN \n"));
        return;
    }
    const size_t start = chunk.size();
    platform::appendUtf8(chunk, message);
    if (mirrored) platform::terminalOutput(chunk.substr(start));
    const std::string captured = m_capture.take();
    if (captured.empty()) return;
    // Through the wide form so that invalid bytes from the library become U+FFFD like any other text.
    const std::string block = NHelper::ws2s(NHelper::s2ws("\n<<SFML>>" + captured + "\n"));
    chunk += block;
    if (mirrored) platform::terminalOutput(block);
}

void NHelper::LogWorker::writeFile(const std::string& utf8) {
    if (m_fd < 0) return;
    size_t done = 0;
    while (done < utf8.size()) {
        const ssize_t n = ::write(m_fd, utf8.data() + done, utf8.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

} // namespace qle
