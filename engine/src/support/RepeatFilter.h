#pragma once
// Decides whether an error message box is shown. An error raised every frame would otherwise open a modal
// box every frame and the game could never be played on; a text is shown once and then stays quiet until it
// has not come back for quietMs.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qle {

class RepeatFilter {
public:
    explicit RepeatFilter(int64_t quietMs = 1000, size_t capacity = 32);

    // True when text was not seen within the last quietMs. Every call counts as seeing it at nowMs.
    bool admit(const std::wstring& text, int64_t nowMs);
    // Records text as seen at nowMs (call it when a box closes: the box may have stayed open for long).
    void touch(const std::wstring& text, int64_t nowMs);

private:
    struct Entry {
        std::wstring text;
        int64_t lastSeen;
    };
    Entry* find(const std::wstring& text);

    int64_t m_quietMs;
    size_t m_capacity;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace qle
