#pragma once
// The log's background writer: a first-in-first-out queue of finished messages and one thread that writes
// them, in order, to the debugger output and to debug.txt. It also owns the stream that SFML's error output
// is redirected into (handed to logLibraryText), and writes what libraries printed after the next message
// or, with no message, within kIdleWakeMs. It keeps debug.txt under kMaxFileBytes (older lines move to
// debug.old.txt) and collapses a loop of messages (LogLoopFilter).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/LogLoopFilter.h"
#include "support/LogSeverity.h"

namespace qle {

// The graphics and audio library's error stream: text is gathered in a fixed buffer of the writing thread
// and handed to logLibraryText as one message at each flush of the stream (the library ends its messages
// with std::endl), or when the buffer is full. SFML writes from whichever thread called it, its audio
// thread included: with one buffer for all, one thread's flush cut the other's message in two.
class LibraryStream : public std::streambuf {
public:
    static constexpr size_t kLineBytes = 4096;
    // Hands on what the calling thread gathered (at close).
    void forward();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
};

namespace NHelper {
// Messages waiting for the writer, back to back in one buffer. The writer swaps the whole queue for its
// own empty one, so both buffers keep their room and queuing a message allocates nothing once warmed up
// (a text per message made the game thread and the writer allocate and free for every line).
class MessageQueue {
public:
    void push(std::wstring_view message, Severity severity) {
        m_text.append(message);
        m_ends.push_back(m_text.size());
        m_severities.push_back(severity);
    }
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::wstring_view at(size_t i) const {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::wstring_view(m_text).substr(begin, m_ends[i] - begin);
    }
    Severity severityAt(size_t i) const { return m_severities[i]; }
    void clear() {
        m_text.clear();
        m_ends.clear();
        m_severities.clear();
    }
    // After a burst, gives back what is far beyond a usual batch.
    void trim() {
        if (m_text.capacity() > kKeptCharacters) std::wstring().swap(m_text);
        if (m_ends.capacity() > kKeptCharacters / 64) std::vector<size_t>().swap(m_ends);
        if (m_severities.capacity() > kKeptCharacters / 64) std::vector<Severity>().swap(m_severities);
    }
    void swap(MessageQueue& other) {
        m_text.swap(other.m_text);
        m_ends.swap(other.m_ends);
        m_severities.swap(other.m_severities);
    }

private:
    static constexpr size_t kKeptCharacters = 256 * 1024;
    std::wstring m_text;
    std::vector<size_t> m_ends;
    std::vector<Severity> m_severities;
};

class LogWorker {
public:
    // Truncates the file at path, writes the start line, redirects SFML's error output and starts the thread.
    explicit LogWorker(const std::string& path);
    ~LogWorker();
    LogWorker(const LogWorker&) = delete;
    LogWorker& operator=(const LogWorker&) = delete;

    // Queues one message; dropped once the worker is closed.
    void enqueue(std::wstring_view message, Severity severity);
    // Blocks until every message queued before the call has been written.
    void flush();
    // Writes what is queued, then stops the thread; later messages are dropped. Safe to call twice.
    void close();
    bool isClosed();
    // Libraries filled half of their buffer: empty it now rather than at the next scheduled look.
    void wakeForLibraryText();
    // After close(): opens path for appending, writes the start line and starts the thread again, so a
    // process that starts the engine a second time logs into the same file. Nothing while still open.
    void reopen(const std::string& path);

private:
    friend struct ForkGuard;
    // Opens path (O_TRUNC or O_APPEND), writes the start line, redirects SFML's error output, starts the
    // thread.
    void start(const std::string& path, int mode);
    void run();

public:
    // debug.txt is moved to debug.old.txt when it would grow beyond this.
    static constexpr uint64_t kMaxFileBytes = 16ull * 1024 * 1024;
    // Library text with no engine message to follow is written at least this often.
    static constexpr int kIdleWakeMs = 250;
    // Tests: the size limit, for a rotation without writing 16 MB.
    void setMaxFileBytesForTesting(uint64_t bytes) { m_maxFileBytes = bytes; }
    // Tests: false writes every message (no loop is collapsed).
    void setCollapseLoops(bool collapse) { m_collapseLoops = collapse; }

private:
    // Appends the message (and what libraries wrote meanwhile) to chunk, for one write to debug.txt;
    // mirrored: the terminal gets them too.
    void concurrentLogger(std::wstring_view message, Severity severity, std::string& chunk, bool mirrored);
    void appendLibraryText(std::string& chunk, bool mirrored, bool force);
    void keepFirstError(std::wstring_view message, Severity severity);
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr size_t kFirstErrorChars = 2000;
    static constexpr int kLingerMicroseconds = 1000;
    void writeBatch(MessageQueue& batch);
    void writeFile(const std::string& utf8);
    void rotate();

    int m_fd = -1;
    std::string m_path;
    uint64_t m_fileBytes = 0;
    std::atomic<uint64_t> m_maxFileBytes{kMaxFileBytes};
    std::atomic<bool> m_collapseLoops{true};
    bool m_rotatedOnce = false;
    std::wstring m_firstError; // worker thread only
    LogLoopFilter m_loops;     // worker thread only
    std::wstring m_note;       // worker thread only
    LibraryStream m_capture;
    std::streambuf* m_previousErr = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;    // producer -> worker
    std::condition_variable m_written; // worker -> flush()
    MessageQueue m_queue;
    uint64_t m_enqueued = 0;
    uint64_t m_done = 0;
    bool m_workerWaiting = false;
    bool m_libraryWake = false; // libraries filled half the buffer
    bool m_closing = false;
    bool m_stopped = false;     // thread joined
    bool m_forkedChild = false; // a fork() copy: the thread does not exist here

    std::mutex m_joinMutex;
    std::thread m_thread;
};
} // namespace NHelper

} // namespace qle
