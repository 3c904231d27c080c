#include "support/LibraryLog.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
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
    // A message written lately, counted (not written again) while it keeps coming back.
    struct Recent {
        uint64_t hash = 0;
        size_t size = 0;
        char library[16] = {};
        char text[librarylog::kMessageBytes] = {};
        uint64_t repeats = 0;
        int64_t repeatsSinceMs = 0;
        uint64_t lastUse = 0; // 0: empty
    };
    Recent* findRecent(const char* library, std::string_view text, uint64_t hash);
    Recent& leastRecent();
    void noteRepeats(Recent& r, int64_t nowMs, bool force);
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

    // Libraries repeat a few messages in turn (the audio library with no device cycles through four),
    // so repeats are recognised among the last kRecentMessages different ones, not only the last.
    static constexpr size_t kRecentMessages = 16;
    Recent m_recent[kRecentMessages];
    uint64_t m_uses = 0;

    int64_t m_minuteStart = -1;
    size_t m_minuteBytes = 0;
    uint64_t m_minuteDropped = 0;
    bool m_capSaid = false;

    int64_t (*m_clock)() = nullptr;
    bool m_wakeAsked = false;
};

std::atomic<void (*)()> g_wakeHook{nullptr};

LibraryStore::Recent* LibraryStore::findRecent(const char* library, std::string_view text, uint64_t hash) {
    for (Recent& r : m_recent)
        if (r.lastUse != 0 && r.hash == hash && r.size == text.size() &&
            std::strncmp(r.library, library, sizeof r.library - 1) == 0 &&
            std::memcmp(r.text, text.data(), text.size()) == 0)
            return &r;
    return nullptr;
}

LibraryStore::Recent& LibraryStore::leastRecent() {
    Recent* oldest = &m_recent[0];
    for (Recent& r : m_recent)
        if (r.lastUse < oldest->lastUse) oldest = &r;
    return *oldest;
}

// Notes on the cap bypass it (they say it was reached) but not the buffer: they keep a reserve of it that
// messages never use.
constexpr size_t kNoteReserve = 1024;

void LibraryStore::append(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    for (std::string_view part : {a, b, c, d}) {
        const size_t n = std::min(part.size(), librarylog::kBufferBytes - m_used);
        if (n == 0) continue; // an empty part may have no data pointer at all
        std::memcpy(m_fill.get() + m_used, part.data(), n);
        m_used += n;
    }
    m_pending.store(true, std::memory_order_relaxed);
}

// Repeat counts are library text like the messages: within the minute's limit, except at close.
void LibraryStore::noteRepeats(Recent& r, int64_t nowMs, bool force) {
    if (r.repeats == 0) return;
    const std::string count = librarytext::groupDigits(r.repeats);
    const std::string_view head(r.text, std::min<size_t>(r.size, 120));
    const std::string_view name(r.library);
    const size_t size = name.size() + count.size() + head.size() + 32;
    if (force || admitBlock(size)) {
        append("\n<<", name, ">>... repeated " + count + " times: ", head);
        if (head.empty() || head.back() != '\n') append("\n");
    }
    r.repeats = 0;
    r.repeatsSinceMs = nowMs;
}

void LibraryStore::newMinuteIfDue(int64_t nowMs) {
    if (m_minuteStart >= 0 && nowMs - m_minuteStart < 60000) return;
    if (m_minuteDropped > 0)
        append("\n<<log>>" + librarytext::groupDigits(m_minuteDropped) +
               " library message(s) over the limit were not written in the last minute\n");
    m_minuteStart = nowMs;
    m_minuteBytes = 0;
    m_minuteDropped = 0;
}

bool LibraryStore::admitBlock(size_t size) {
    if (m_minuteBytes + size > librarylog::kBytesPerMinute) {
        ++m_minuteDropped;
        if (!m_capSaid)
            append("\n<<log>>library messages reached " +
                   librarytext::groupDigits(librarylog::kBytesPerMinute / 1024) +
                   " KB in a minute: the rest of such a minute is counted, not written (said once)\n");
        m_capSaid = true;
        return false;
    }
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
    const uint64_t hash = std::hash<std::string_view>()(text);
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t nowMs = now();
    newMinuteIfDue(nowMs);
    if (Recent* seen = findRecent(library, text, hash)) {
        if (seen->repeats++ == 0) seen->repeatsSinceMs = nowMs;
        seen->lastUse = ++m_uses;
        if (nowMs - seen->repeatsSinceMs >= librarylog::kRepeatNoteEveryMs) m_pending.store(true);
        return false;
    }
    Recent& r = leastRecent();
    noteRepeats(r, nowMs, false); // the count of the message it held, before it is forgotten
    std::strncpy(r.library, library, sizeof r.library - 1);
    std::memcpy(r.text, text.data(), text.size());
    r.size = text.size();
    r.hash = hash;
    r.lastUse = ++m_uses;
    const std::string_view name(r.library);
    if (!admitBlock(name.size() + text.size() + 6)) return false;
    append("\n<<", name, ">>", text);
    append("\n");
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
        for (Recent& r : m_recent)
            if (r.repeats > 0 && (force || nowMs - r.repeatsSinceMs >= librarylog::kRepeatNoteEveryMs))
                noteRepeats(r, nowMs, force);
        if (m_overflowed > 0) {
            append("\n<<log>>" + librarytext::groupDigits(m_overflowed) +
                   " library message(s) dropped: they came faster than the log could take them\n");
            m_overflowed = 0;
        }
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
    m_overflowed = m_minuteDropped = 0;
    for (Recent& r : m_recent)
        r = Recent();
    m_uses = 0;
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

void resetForTesting(int64_t (*clock)()) {
    LibraryStore::store().reset(clock);
}

} // namespace librarylog

} // namespace qle
