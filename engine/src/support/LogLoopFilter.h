#pragma once
// Collapses a script loop in the log: when the stream of messages repeats a cycle of up to kMaxPeriod
// messages, the cycle is written twice and then only counted, with a note when the loop ends (and every
// kNoteEveryMs while it goes on). A jump loop that logs three lines a pass otherwise wrote tens of megabytes
// a minute.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qle {

class LogLoopFilter {
public:
    static constexpr size_t kMaxPeriod = 64;
    static constexpr int64_t kNoteEveryMs = 10000;

    // True when message is to be written. note receives text to write before it (the summary of a loop that
    // just ended, or that has gone on for kNoteEveryMs); nowMs, a steady clock, is read only in a loop.
    bool admit(std::wstring_view message, int64_t (*nowMs)(), std::wstring& note);
    // The summary of a loop still being collapsed (at close); empty when none.
    std::wstring finish();
    // True once any loop was collapsed (the first one is explained in the log).
    bool collapsedOnce() const { return m_explained; }

private:
    std::wstring summary();

    std::array<uint64_t, kMaxPeriod> m_recent{};   // hashes of the last messages, a ring
    std::array<uint32_t, kMaxPeriod + 1> m_runs{}; // m_runs[p]: messages in a row equal to the one p back
    uint64_t m_seen = 0;
    size_t m_period = 0; // the cycle being collapsed; 0: none
    uint64_t m_skipped = 0;
    int64_t m_lastNoteMs = 0;
    bool m_explained = false;
};

} // namespace qle
