#pragma once
// The log's background writer: a first-in-first-out queue of finished messages and one thread that writes
// them, in order, to the debugger output and to debug.txt. It also owns the stream that SFML's error output
// is redirected into, and copies what SFML printed into the file after the next message.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>
#include <thread>

namespace qle {

// A stream buffer that collects text under a lock: SFML writes to it from the thread that called SFML, the
// log worker empties it.
class CaptureBuffer : public std::streambuf {
public:
    std::string take();
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::mutex m_mutex;
    std::string m_text;
};

namespace NHelper {
// Messages waiting for the writer, back to back in one buffer. The writer swaps the whole queue for its
// own empty one, so both buffers keep their room and queuing a message allocates nothing once warmed up
// (a text per message made the game thread and the writer allocate and free for every line).
class MessageQueue {
public:
    void push(std::wstring_view message) {
        m_text.append(message);
        m_ends.push_back(m_text.size());
    }
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::wstring_view at(size_t i) const {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::wstring_view(m_text).substr(begin, m_ends[i] - begin);
    }
    void clear() {
        m_text.clear();
        m_ends.clear();
    }
    // After a burst, gives back what is far beyond a usual batch.
    void trim() {
        if (m_text.capacity() > kKeptCharacters) std::wstring().swap(m_text);
        if (m_ends.capacity() > kKeptCharacters / 64) std::vector<size_t>().swap(m_ends);
    }
    void swap(MessageQueue& other) {
        m_text.swap(other.m_text);
        m_ends.swap(other.m_ends);
    }

private:
    static constexpr size_t kKeptCharacters = 256 * 1024;
    std::wstring m_text;
    std::vector<size_t> m_ends;
};

class LogWorker {
public:
    // Truncates the file at path, writes the start line, redirects SFML's error output and starts the thread.
    explicit LogWorker(const std::string& path);
    ~LogWorker();
    LogWorker(const LogWorker&) = delete;
    LogWorker& operator=(const LogWorker&) = delete;

    // Queues one message; dropped once the worker is closed.
    void enqueue(std::wstring_view message);
    // Blocks until every message queued before the call has been written.
    void flush();
    // Writes what is queued, then stops the thread; later messages are dropped. Safe to call twice.
    void close();
    bool isClosed();
    // After close(): opens path for appending, writes the start line and starts the thread again, so a
    // process that starts the engine a second time logs into the same file. Nothing while still open.
    void reopen(const std::string& path);

private:
    friend struct ForkGuard;
    // Opens path (O_TRUNC or O_APPEND), writes the start line, redirects SFML's error output, starts the
    // thread.
    void start(const std::string& path, int mode);
    void run();
    // Appends the message (and what the media library wrote meanwhile) to chunk, for one write to
    // debug.txt; mirrored: the terminal gets them too.
    void concurrentLogger(std::wstring_view message, std::string& chunk, bool mirrored);
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr int kLingerMicroseconds = 1000;
    void writeFile(const std::string& utf8);

    int m_fd = -1;
    CaptureBuffer m_capture;
    std::streambuf* m_previousErr = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;    // producer -> worker
    std::condition_variable m_written; // worker -> flush()
    MessageQueue m_queue;
    uint64_t m_enqueued = 0;
    uint64_t m_done = 0;
    bool m_workerWaiting = false;
    bool m_closing = false;
    bool m_stopped = false;     // thread joined
    bool m_forkedChild = false; // a fork() copy: the thread does not exist here

    std::mutex m_joinMutex;
    std::thread m_thread;
};
} // namespace NHelper

} // namespace qle
