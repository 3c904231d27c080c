#include "support/LogLoopFilter.h"

#include <functional>

namespace qle {

bool LogLoopFilter::admit(std::wstring_view message, int64_t (*nowMs)(), std::wstring& note) {
    note.clear();
    if (message.empty()) return true;
    const uint64_t hash = std::hash<std::wstring_view>()(message);
    // m_runs[p] counts the messages in a row that equal the one p messages earlier: a cycle of p messages
    // shows as a run that keeps growing.
    size_t looping = 0;
    for (size_t p = 1; p <= kMaxPeriod; ++p) {
        const bool same = m_seen >= p && m_recent[(m_seen - p) % kMaxPeriod] == hash;
        m_runs[p] = same ? m_runs[p] + 1 : 0;
        // The cycle has been written twice (once, then once as a repeat): the rest is counted.
        if (looping == 0 && m_runs[p] > p) looping = p;
    }
    m_recent[m_seen % kMaxPeriod] = hash;
    ++m_seen;

    if (m_period != 0 && m_runs[m_period] > 0) {
        ++m_skipped;
        const int64_t now = nowMs();
        if (now - m_lastNoteMs < kNoteEveryMs) return false;
        note = summary();
        m_lastNoteMs = now;
        return false;
    }
    if (m_period != 0) note = summary(); // the loop ended with this message
    m_period = 0;
    if (looping == 0) return true;
    m_period = looping;
    m_skipped = 1;
    m_lastNoteMs = nowMs();
    if (!m_explained) {
        note += L"[log] the last " + std::to_wstring(looping) +
                L" message(s) keep repeating (a loop): further repeats are counted, not written, until "
                L"something else is logged\n";
        m_explained = true;
    }
    return false;
}

std::wstring LogLoopFilter::summary() {
    if (m_skipped == 0) return std::wstring();
    const std::wstring text = L"[log] ... " + std::to_wstring(m_skipped) + L" message(s) of a loop of " +
                              std::to_wstring(m_period) + L" not written\n";
    m_skipped = 0;
    return text;
}

std::wstring LogLoopFilter::finish() {
    return m_period != 0 ? summary() : std::wstring();
}

} // namespace qle
