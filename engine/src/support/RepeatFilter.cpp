/*
 * Remembers recent texts with the time each was last seen, up to capacity entries; admit and touch
 * share one mutex and a linear search, and only admit adds entries.
 */
#include "support/RepeatFilter.h"

#include <algorithm>

namespace qle {

RepeatFilter::RepeatFilter(int64_t quietMs, size_t capacity) : m_quietMs(quietMs), m_capacity(capacity) {}

RepeatFilter::Entry* RepeatFilter::find(const std::wstring& text) {
    for (Entry& e : m_entries)
        if (e.text == text) return &e;
    return nullptr;
}

bool RepeatFilter::admit(const std::wstring& text, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Entry* e = find(text)) {
        // With quietMs 1000 and lastSeen 5000, a call at 5600 returns false and moves lastSeen to
        // 5600, so a steady repeat stays quiet.
        const bool quiet = nowMs - e->lastSeen >= m_quietMs;
        e->lastSeen = nowMs;
        return quiet;
    }
    // Several different errors may repeat together; keep the most recent ones, forget the stalest.
    if (m_entries.size() >= m_capacity) {
        auto stalest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastSeen < b.lastSeen; });
        m_entries.erase(stalest);
    }
    m_entries.push_back({text, nowMs});
    return true;
}

void RepeatFilter::touch(const std::wstring& text, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A text not already remembered is not added here.
    if (Entry* e = find(text)) e->lastSeen = nowMs;
}

} // namespace qle
