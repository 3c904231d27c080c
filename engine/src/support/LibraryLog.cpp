/*
 * Collects text that libraries log from any thread into a fixed buffer that the log worker drains.
 * Under one mutex, LibraryStore::add folds identical consecutive messages into a count, caps the
 * bytes admitted per minute and keeps a reserve for its own notes; take swaps the filled buffer
 * with the spare and converts it outside the lock. The wake hook runs only when add reports the
 * buffer half full, while pending lets the worker poll for less.
 */
#include "support/LibraryLog.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "support/LibraryText.h"

namespace qle {

namespace {

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Two fixed buffers: libraries fill one under the lock while the worker converts the other outside it.
class LibraryStore {
public:
    LibraryStore() : m_fill(new char[librarylog::kBufferBytes]), m_spare(new char[librarylog::kBufferBytes]) {
        // Takes the mutex before fork and releases it in both parent and child, so the child never
        // starts with it held by a thread it does not have.
        pthread_atfork([] { store().m_mutex.lock(); }, [] { store().m_mutex.unlock(); },
                       [] { store().m_mutex.unlock(); });
    }
    static LibraryStore& store() {
        static LibraryStore* const instance = new LibraryStore(); // libraries may log during exit
        return *instance;
    }

    // True when the worker should be woken now.
    bool add(const char* library, std::string_view text);
    void take(std::string& out, bool force);
    bool pending() const { return m_pending.load(std::memory_order_relaxed); }
    void reset(int64_t (*clock)());

private:
    int64_t now() const { return m_clock ? m_clock() : steadyMs(); }
    bool sameAsLast(const char* library, std::string_view text) const;
    void remember(const char* library, std::string_view text);
    void noteRepeats(int64_t nowMs);
    void newMinuteIfDue(int64_t nowMs);
    bool admitBlock(size_t size);
    void append(std::string_view a, std::string_view b = {}, std::string_view c = {},
                std::string_view d = {});

    std::mutex m_mutex;
    std::atomic<bool> m_pending{false};
    std::unique_ptr<char[]> m_fill;
    std::unique_ptr<char[]> m_spare;
    size_t m_used = 0;
    uint64_t m_overflowed = 0; // messages that found the buffer full

    char m_lastLibrary[16] = {};
    char m_last[librarylog::kMessageBytes] = {};
    size_t m_lastSize = 0;
    uint64_t m_repeats = 0;
    int64_t m_repeatsSinceMs = 0;

    int64_t m_minuteStart = -1;
    size_t m_minuteBytes = 0;
    uint64_t m_minuteDropped = 0;
    bool m_capSaid = false;

    int64_t (*m_clock)() = nullptr;
    bool m_wakeAsked = false;
};

std::atomic<void (*)()> g_wakeHook{nullptr};

bool LibraryStore::sameAsLast(const char* library, std::string_view text) const {
    return m_lastSize == text.size() && std::strncmp(m_lastLibrary, library, sizeof m_lastLibrary - 1) == 0 &&
           std::memcmp(m_last, text.data(), text.size()) == 0;
}

void LibraryStore::remember(const char* library, std::string_view text) {
    std::strncpy(m_lastLibrary, library, sizeof m_lastLibrary - 1);
    std::memcpy(m_last, text.data(), text.size());
    m_lastSize = text.size();
}

// Notes bypass the per-minute cap (they are what says the cap was reached) but not the buffer: they keep a
// reserve of it that messages never use.
constexpr size_t kNoteReserve = 1024;

// Each part is cut to the space left, so once m_used reaches kBufferBytes further text is not
// stored.
void LibraryStore::append(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    for (std::string_view part : {a, b, c, d}) {
        const size_t n = std::min(part.size(), librarylog::kBufferBytes - m_used);
        std::memcpy(m_fill.get() + m_used, part.data(), n);
        m_used += n;
    }
    m_pending.store(true, std::memory_order_relaxed);
}

// Writes one line for the run of identical messages and restarts its clock at nowMs, so a long run
// yields one note every kRepeatNoteEveryMs rather than one line per message.
void LibraryStore::noteRepeats(int64_t nowMs) {
    if (m_repeats == 0) return;
    const std::string count = librarytext::groupDigits(m_repeats);
    const std::string_view head(m_last, std::min<size_t>(m_lastSize, 120));
    append("\n<<", m_lastLibrary, ">>... repeated " + count + " times: ", head);
    if (head.empty() || head.back() != '\n') append("\n");
    m_repeats = 0;
    m_repeatsSinceMs = nowMs;
}

void LibraryStore::newMinuteIfDue(int64_t nowMs) {
    // A window lasts 60000 ms from the first add or take after the last window expired;
    // m_minuteStart of -1 makes the first call open one.
    if (m_minuteStart >= 0 && nowMs - m_minuteStart < 60000) return;
    if (m_minuteDropped > 0)
        append("\n<<log>>" + librarytext::groupDigits(m_minuteDropped) +
               " library message(s) over the limit were not written in the last minute\n");
    m_minuteStart = nowMs;
    m_minuteBytes = 0;
    m_minuteDropped = 0;
}

bool LibraryStore::admitBlock(size_t size) {
    // The per-minute cap is checked before buffer space, so a message over the cap counts as
    // dropped even when the buffer has room; its note is appended once until reset.
    if (m_minuteBytes + size > librarylog::kBytesPerMinute) {
        ++m_minuteDropped;
        if (!m_capSaid)
            append("\n<<log>>library messages reached " +
                   librarytext::groupDigits(librarylog::kBytesPerMinute / 1024) +
                   " KB in a minute: the rest of such a minute is counted, not written (said once)\n");
        m_capSaid = true;
        return false;
    }
    // Messages leave kNoteReserve bytes free, which only the notes appended directly can use.
    if (m_used + size + kNoteReserve > librarylog::kBufferBytes) {
        ++m_overflowed;
        return false;
    }
    m_minuteBytes += size;
    return true;
}

bool LibraryStore::add(const char* library, std::string_view text) {
    if (!library) library = "?";
    text = text.substr(0, librarylog::kMessageBytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t nowMs = now();
    newMinuteIfDue(nowMs);
    if (sameAsLast(library, text)) {
        // The first repeat starts the clock; once the run is older than kRepeatNoteEveryMs,
        // pending lets a polling worker write the count, though no wake is asked.
        if (m_repeats++ == 0) m_repeatsSinceMs = nowMs;
        if (nowMs - m_repeatsSinceMs >= librarylog::kRepeatNoteEveryMs) m_pending.store(true);
        return false;
    }
    // A different message first writes out the pending repeat count, then becomes the one later
    // messages are compared with, even if admitBlock refuses it.
    noteRepeats(nowMs);
    remember(library, text);
    const std::string_view name(m_lastLibrary);
    // The 6 covers the framing appended below: "\n<<" (3), ">>" (2) and "\n" (1).
    if (!admitBlock(name.size() + text.size() + 6)) return false;
    append("\n<<", name, ">>", text);
    append("\n");
    // A wake is asked once per buffer, when it first reaches half of kBufferBytes; take clears
    // m_wakeAsked.
    if (m_wakeAsked || m_used < librarylog::kBufferBytes / 2) return false;
    m_wakeAsked = true;
    return true;
}

void LibraryStore::take(std::string& out, bool force) {
    size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t nowMs = now();
        newMinuteIfDue(nowMs);
        // force writes the repeat count however recent the run is.
        if (m_repeats > 0 && (force || nowMs - m_repeatsSinceMs >= librarylog::kRepeatNoteEveryMs))
            noteRepeats(nowMs);
        if (m_overflowed > 0) {
            append("\n<<log>>" + librarytext::groupDigits(m_overflowed) +
                   " library message(s) dropped: they came faster than the log could take them\n");
            m_overflowed = 0;
        }
        // After the swap m_spare holds the filled bytes while libraries refill the other buffer;
        // converting without the lock requires that take never runs on two threads at once.
        m_fill.swap(m_spare);
        size = m_used;
        m_used = 0;
        m_wakeAsked = false;
        m_pending.store(false, std::memory_order_relaxed);
    }
    librarytext::appendValidUtf8(out, std::string_view(m_spare.get(), size));
}

void LibraryStore::reset(int64_t (*clock)()) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_used = 0;
    m_overflowed = m_repeats = m_minuteDropped = 0;
    m_lastSize = 0;
    m_minuteStart = -1;
    m_minuteBytes = 0;
    m_capSaid = false;
    m_clock = clock;
    m_pending.store(false);
}

} // namespace

void logLibraryText(const char* library, std::string_view text) {
    if (text.empty() || !LibraryStore::store().add(library, text)) return;
    if (void (*hook)() = g_wakeHook.load()) hook();
}

namespace librarylog {

bool pending() {
    return LibraryStore::store().pending();
}

void takeInto(std::string& out, bool force) {
    LibraryStore::store().take(out, force);
}

void setWakeHook(void (*hook)()) {
    g_wakeHook.store(hook);
}

// Clears the buffer and counters and installs clock as the time source; nullptr returns to the
// steady clock.
void resetForTesting(int64_t (*clock)()) {
    LibraryStore::store().reset(clock);
}

} // namespace librarylog

} // namespace qle
