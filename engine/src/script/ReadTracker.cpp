// The read tracker: which lines of the main script the player has already read, kept in global0.xml so that
// "skip only read text" works across plays.
#include <algorithm>
#include <iterator>

#include "script/GlobalData.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

// Only the parser at index 0 of a running application with novel state records or writes ranges.
bool Parser::isMainTrackerOwner() const {
    const NovelState* vars = game.SysVars();
    return vars && game.isApplication && parserIndex == 0;
}

void Parser::UpdateLineTracker() {
    if (!isMainTrackerOwner()) return;
    // readTracker maps each range's first line to its last line, both inclusive.
    const int r = readlineno;
    if (readTracker.empty()) {
        LoadCurReadlineTracker();
        // With nothing stored, the line opens the first range and returns before the skip check
        // below.
        if (readTracker.empty()) {
            readTracker.emplace(r, r);
            return;
        }
    }
    // upper_bound followed by one step back finds the range starting at or before r. Example: with
    // {10→20}, r=21 extends it to 10→21, r=15 lies inside and returns, r=25 opens 25→25, and r=5
    // has no range before it and opens 5→5.
    auto range = readTracker.upper_bound(r);
    if (range != readTracker.begin()) {
        --range;
        if (range->second == r - 1)
            range->second = r;
        else if (r <= range->second)
            return; // read before
        else
            readTracker.emplace(r, r);
    } else {
        readTracker.emplace(r, r);
    }
    NovelState* vars = game.SysVars();
    // Reaching a line not read before while skipping, with sysTextSkipMethod 1, switches to manual
    // reading so skipping stops at unread text.
    if (vars->textReadMethod == ReadMethod::skip && vars->sysTextSkipMethod == 1) {
        vars->textReadMethod = ReadMethod::manual;
        NHelper::OutputDebugStringN(
            Severity::info, L"\n[Parser::UpdateLineTracker] Section not previously read: disabling skip \n");
    }
}

namespace {

// The ranges read in this play joined with those in the file (another copy of the game, or an earlier play,
// may have read other lines): overlapping ranges become one.
std::map<int, int> joined(pugi::xml_node script, const std::map<int, int>& mine) {
    // When a start appears both in the file and in this play, the longer end is kept; file ranges
    // whose end is before their start are dropped. A single sweep then merges each range into the
    // previous one when it starts at or before that one's end. Example: {1→5, 4→9, 11→12} gives
    // {1→9, 11→12}, while {1→5, 6→8} stays as two ranges.
    std::map<int, int> all = mine;
    for (const pugi::xml_node& range : script.children()) {
        const int start = range.attribute("start").as_int(0);
        const int end = range.attribute("end").as_int(0);
        if (end < start) continue;
        auto [it, added] = all.emplace(start, end);
        if (!added && it->second < end) it->second = end;
    }
    std::map<int, int> out;
    for (const auto& [start, end] : all) {
        if (!out.empty()) {
            auto last = std::prev(out.end());
            if (start <= last->second) {
                last->second = std::max(last->second, end);
                continue;
            }
        }
        out.emplace(start, end);
    }
    return out;
}

void putTracker(pugi::xml_node tracker, const std::wstring& scriptName, const std::map<int, int>& mine) {
    const std::string name = NHelper::ws2s(scriptName);
    std::map<int, int> ranges = mine;
    for (pugi::xml_node script = tracker.child("Script"); script; script = script.next_sibling("Script")) {
        if (name == script.attribute("name").as_string()) {
            ranges = joined(script, mine);
            // The first element with this name is removed and a merged one is appended, so the
            // script is written once, at the end of the tracker.
            tracker.remove_child(script);
            break;
        }
    }
    pugi::xml_node script = tracker.append_child("Script");
    script.append_attribute("name") = name.c_str();
    for (const auto& [start, end] : ranges) {
        pugi::xml_node range = script.append_child("start-end");
        range.append_attribute("start") = start;
        range.append_attribute("end") = end;
    }
}

} // namespace

bool Parser::SaveCurReadlineTracker() {
    return writeTrackers(true);
}

void Parser::keepTrackerOfLeftScript() {
    // This is a copy; readTracker is replaced afterwards when the next script's tracker is loaded.
    if (isMainTrackerOwner()) m_leftTrackers[scriptName] = readTracker;
}

bool Parser::writeTrackers(bool withCurrent) {
    if (!isMainTrackerOwner()) return false;
    std::vector<std::wstring> names;
    const NovelState* vars = game.SysVars();
    // All pending trackers go into one update of global0.xml.
    const bool saved = GlobalData::update(
        [&](pugi::xml_document& doc) {
            pugi::xml_node tracker = doc.child("ReadTracker");
            if (!tracker) tracker = doc.append_child("ReadTracker");
            for (const auto& [name, ranges] : m_leftTrackers) {
                if (withCurrent && name == scriptName) continue; // the current one below is newer
                putTracker(tracker, name, ranges);
                names.push_back(name);
            }
            if (withCurrent) {
                putTracker(tracker, scriptName, readTracker);
                names.push_back(scriptName);
            }
        },
        vars ? vars->saveFolder : NovelState().saveFolder);
    // Emptied whether or not the write succeeded, so a failed write does not carry the pending
    // ranges over to the next one.
    m_leftTrackers.clear();
    if (!saved) {
        // Global data said why (support/WriteTrouble.h): the player hears the cause once, not per script.
        for (const std::wstring& name : names)
            NHelper::OutputDebugStringN(
                Severity::warning,
                L"\n[Parser::SaveCurReadlineTracker] WARNING: NOT SAVED. filename: \"%s\" \n", name.c_str());
        return false;
    }
    for (const std::wstring& name : names)
        NHelper::OutputDebugStringN(Severity::info,
                                    L"\n\n[Parser::SaveCurReadlineTracker] SAVED. filename: \"%s\" \n\n",
                                    name.c_str());
    return true;
}

bool Parser::LoadCurReadlineTracker() {
    // Cleared first, so every false return below leaves an empty tracker that UpdateLineTracker
    // then starts afresh.
    readTracker.clear();
    // A script left earlier in this read has newer ranges than global0.xml.
    if (const auto left = m_leftTrackers.find(scriptName); left != m_leftTrackers.end()) {
        readTracker = std::move(left->second);
        m_leftTrackers.erase(left);
        return true;
    }
    pugi::xml_document doc;
    const NovelState* vars = game.SysVars();
    // A missing or unreadable file, or no Script element for this name, returns false.
    if (!GlobalData::load(doc, vars ? vars->saveFolder : NovelState().saveFolder)) return false;
    const std::string name = NHelper::ws2s(scriptName);
    const pugi::xml_node script =
        doc.child("ReadTracker").find_child_by_attribute("Script", "name", name.c_str());
    if (!script) return false;
    // Ranges are taken as stored; a missing attribute reads as 0.
    for (const pugi::xml_node& range : script.children())
        readTracker.emplace(range.attribute("start").as_int(0), range.attribute("end").as_int(0));
    NHelper::OutputDebugStringN(Severity::info,
                                L"\n\n[Parser::LoadCurReadlineTracker] LOADED. filename: \"%s\" \n\n",
                                scriptName.c_str());
    return true;
}

} // namespace qle
