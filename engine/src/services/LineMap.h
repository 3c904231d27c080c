#pragma once
// A value history keyed by main-script line. In edit mode every value is stored under the line that set it,
// so moving the editor back to an earlier line can trim what later lines did; in game mode keys simply grow.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace qle {

// Where LineMap takes its keys from; implemented by the services layer.
namespace linemap {
bool editMode();          // true in the editor's edit mode (gameMode false)
bool hasMainParser();     // false while no parser stack exists
int32_t mainParserLine(); // main parser's readlineno
int32_t gameModeLine();   // main-parser line at which game mode was entered
} // namespace linemap

template <typename T> class LineMap {
public:
    using Map = std::map<int32_t, T>;

    LineMap() = default;
    explicit LineMap(T defaultValue) : m_default(std::move(defaultValue)) {}

    // Stores value under the key that the mode dictates; returns the stored value or null when nothing was
    // stored (edit mode without a main parser).
    T* set(const T& value, bool append) {
        int32_t key;
        if (linemap::editMode()) {
            if (!linemap::hasMainParser()) return nullptr;
            key = linemap::mainParserLine();
        } else {
            // Gameplay keys stay above the line the play-through started from, so the editor's return to
            // that line trims them all, even on an entity last changed many lines earlier.
            const int32_t floor = linemap::gameModeLine() + 1;
            key = append && !m_map.empty() ? std::max(m_map.rbegin()->first + 1, floor) : floor;
        }
        T& slot = m_map[key];
        slot = value;
        return &slot;
    }
    // Stores value under an explicit line (used by state pushes that know their line).
    T& setAt(int32_t line, const T& value) { return m_map[line] = value; }

    // The newest entry, whatever line set it.
    const T& current() const { return m_map.empty() ? m_default : m_map.rbegin()->second; }
    // The value in force at the main parser's line: in edit mode entries of later lines are passed over (not
    // erased; trim() erases them). In game mode the newest entry.
    const T& currentAtLine() const {
        if (!linemap::editMode() || !linemap::hasMainParser()) return current();
        const auto after = m_map.upper_bound(linemap::mainParserLine());
        return after == m_map.begin() ? m_default : std::prev(after)->second;
    }
    T* latest() { return m_map.empty() ? nullptr : &m_map.rbegin()->second; }
    // In game mode, the newest entry when a line of the play-through set it; null otherwise. Only the newest
    // entry is read in play and returning to the editor drops every entry set in play, so a state pushed in
    // play changes this one in place: a loop that re-shows a picture must not add an entry per pass.
    T* newestPlayEntry() {
        if (linemap::editMode() || m_map.empty() || m_map.rbegin()->first <= linemap::gameModeLine())
            return nullptr;
        return &m_map.rbegin()->second;
    }

    // Edit mode only: drop entries set by lines after the current one (the current line's entry stays).
    void trim() {
        if (!linemap::editMode() || !linemap::hasMainParser()) return;
        m_map.erase(m_map.upper_bound(linemap::mainParserLine()), m_map.end());
    }
    void eraseFrom(int32_t line) { m_map.erase(m_map.lower_bound(line), m_map.end()); }
    int32_t firstLine() const { return m_map.empty() ? -1 : m_map.begin()->first; }
    int32_t lastLine() const { return m_map.empty() ? -1 : m_map.rbegin()->first; }

    bool empty() const { return m_map.empty(); }
    size_t size() const { return m_map.size(); }
    void clear() { m_map.clear(); }
    void erase(int32_t line) { m_map.erase(line); }
    typename Map::iterator begin() { return m_map.begin(); }
    typename Map::iterator end() { return m_map.end(); }
    typename Map::const_iterator begin() const { return m_map.begin(); }
    typename Map::const_iterator end() const { return m_map.end(); }
    const T& defaultValue() const { return m_default; }
    Map& map() { return m_map; }

private:
    Map m_map;
    T m_default{};
};

} // namespace qle
