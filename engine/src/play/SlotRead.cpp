// Reading a save slot's document into SlotData and checking every value before the game is touched.
#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "play/SlotCharacters.h"
#include "play/SlotData.h"
#include "play/SlotText.h"
#include "resources/NStream.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

// Collects the first failure reason. fail only fills why while it is empty, so later failures on
// the way back up the calls keep the original message. It always returns false, so checks can
// write return r.fail(...).
struct Reader {
    std::wstring& why;

    bool fail(const std::wstring& reason) {
        if (why.empty()) why = reason;
        return false;
    }
    // A missing attribute reads as an empty string, since pugixml gives an empty value for it.
    static std::wstring text(const pugi::xml_node& n, const char* attr) {
        return NHelper::s2ws(n.attribute(attr).value());
    }
    bool integer(const pugi::xml_node& n, const char* attr, int32_t& out) {
        const char* s = n.attribute(attr).value();
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(s, &end, 10);
        // Accepts only a whole decimal string: empty text, trailing characters ("12abc") or a
        // value outside int32 fail, while "-7" is read as -7.
        if (!*s || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return fail(L"attribute " + NHelper::s2ws(attr) + L" of <" + NHelper::s2ws(n.name()) +
                        L"> is not a whole number: '" + NHelper::s2ws(s) + L"'");
        out = static_cast<int32_t>(v);
        return true;
    }
    bool number(const pugi::xml_node& n, const char* attr, float& out) {
        const char* s = n.attribute(attr).value();
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        // Infinity, NaN and overflowing text such as "1e99" fail the finite check; "0.5" passes.
        if (!*s || *end || !std::isfinite(v))
            return fail(L"attribute " + NHelper::s2ws(attr) + L" of <" + NHelper::s2ws(n.name()) +
                        L"> is not a number: '" + NHelper::s2ws(s) + L"'");
        out = v;
        return true;
    }
    bool boolean(const pugi::xml_node& n, const char* attr, bool& out) {
        const std::string s = n.attribute(attr).value();
        if (s != "true" && s != "false")
            return fail(L"attribute " + NHelper::s2ws(attr) + L" of <" + NHelper::s2ws(n.name()) +
                        L"> is not true or false");
        out = s == "true";
        return true;
    }
    bool byte(const pugi::xml_node& n, const char* attr, sf::Uint8& out) {
        int32_t v = 0;
        if (!integer(n, attr, v)) return false;
        // Example: "256" parses as an integer but is refused here, and so is "-1".
        if (v < 0 || v > 255) return fail(L"colour value out of 0-255");
        out = static_cast<sf::Uint8>(v);
        return true;
    }
};

// A script name from a slot must stay inside Scripts/.
bool safeScriptName(const std::wstring& name) {
    // Refuses an empty name, a leading slash of either kind, any ".." and any colon, so "../x" and
    // "C:x" are both refused.
    return !name.empty() && name.front() != L'/' && name.front() != L'\\' &&
           name.find(L"..") == std::wstring::npos && name.find(L':') == std::wstring::npos;
}

bool readParser(Reader& r, const pugi::xml_node& n, bool first, SavedParser& p) {
    p.script = Reader::text(n, "scriptname");
    int32_t type = 0, state = 0;
    if (!r.integer(n, "readlineno", p.line) || !r.integer(n, "script_type", type) ||
        !r.integer(n, "parser_state", state) || !r.boolean(n, "parsing_scenario", p.textBlock))
        return false;
    // Only parser types 1, 2 and 5 are accepted, and the first parser of the list must be type 1.
    if (type != 1 && type != 2 && type != 5)
        return r.fail(L"parser type " + std::to_wstring(type) + L" unknown");
    if (first && type != 1) return r.fail(L"the first parser is not the main script");
    if (state < 0 || state > 9) return r.fail(L"parser state " + std::to_wstring(state) + L" unknown");
    if (!safeScriptName(p.script)) return r.fail(L"script name '" + p.script + L"' refused");
    // The script is read while checking, so a slot naming an unreadable script is refused before
    // anything is applied; its text stays in p.text for the line check below.
    if (!NStream::ReadTxtFile(NHelper::ws2s(L"Scripts/" + p.script), p.text))
        return r.fail(L"script Scripts/" + p.script + L" cannot be read");
    const int32_t lines = static_cast<int32_t>(splitScriptLines(p.text).size());
    if (p.line < 0 || p.line > lines)
        return r.fail(L"line " + std::to_wstring(p.line) + L" lies beyond the end of " + p.script);
    p.type = static_cast<uint8_t>(type);
    // Each scriptVar needs a name; values may be empty, and duplicates are kept in document order.
    for (const pugi::xml_node& v : n.children("scriptVar")) {
        const std::wstring name = Reader::text(v, "name");
        if (name.empty()) return r.fail(L"a script variable of " + p.script + L" has no name");
        p.scriptVars.emplace_back(name, Reader::text(v, "value"));
    }
    p.state = static_cast<uint8_t>(state == 0 ? 1 : state); // a mask transition saves 0: read on
    // The anchor is optional as a whole: only when lineHash is present is bookmarkOffset required
    // as a whole number and the bookmark taken.
    if (!n.attribute("lineHash").empty()) {
        int32_t hash = 0;
        if (!r.integer(n, "bookmarkOffset", p.bookmarkOffset) || !r.integer(n, "lineHash", hash))
            return false;
        // The hash goes through the signed reader and is converted back bit for bit, so "-1"
        // becomes 4294967295.
        p.lineHash = static_cast<uint32_t>(hash);
        p.bookmark = Reader::text(n, "bookmark");
        p.hasAnchor = true;
    }
    return true;
}

bool readTweens(Game& game, Reader& r, const pugi::xml_node& holder, std::vector<SavedTween>& out) {
    for (const pugi::xml_node& t : holder.child("tweens-looping").children("tween")) {
        SavedTween tween;
        tween.cmd = Reader::text(t, "cmd");
        int32_t type = 0;
        if (!r.integer(t, "tweenType", type)) return false;
        if (type < 0 || type > 3) return r.fail(L"tween type " + std::to_wstring(type) + L" unknown");
        tween.type = static_cast<uint8_t>(type);
        for (const std::wstring& word : NHelper::tokenize(Reader::text(t, "tweenInitVals"))) {
            wchar_t* end = nullptr;
            const float v = std::wcstof(word.c_str(), &end);
            if (*end || !std::isfinite(v)) return r.fail(L"tween value '" + word + L"' is not a number");
            tween.initVals.push_back(v);
        }
        // Holds the number of values each tween type needs, indexed by type; the range check above
        // keeps the index inside the table. Example: type 1 needs two values, so "0.5 1" passes
        // and "0.5" is refused.
        static const size_t kValues[] = {4, 2, 1, 2};
        if (tween.initVals.size() != kValues[type]) return r.fail(L"tween values do not fit the tween type");
        // The command itself must be accepted by loopTweenCommand before the tween is kept.
        if (!loopTweenCommand(game, tween.cmd)) return r.fail(L"tween command '" + tween.cmd + L"' refused");
        out.push_back(std::move(tween));
    }
    return true;
}

bool readTransform(Game& game, Reader& r, const pugi::xml_node& n, SavedTransform& t) {
    // Without xPos the transform keeps its defaults and present stays false. With xPos every other
    // field is required, and the && chain stops at the first one that fails.
    if (n.attribute("xPos").empty()) return true;
    t.present = true;
    return r.boolean(n, "centerOrigin", t.centerOrigin) && r.number(n, "xPos", t.x) &&
           r.number(n, "yPos", t.y) && r.number(n, "rotation", t.rotation) &&
           r.number(n, "scale.x", t.scaleX) && r.number(n, "scale.y", t.scaleY) &&
           readTweens(game, r, n, t.tweens);
}

bool readColour(Reader& r, const pugi::xml_node& n, SavedTransform& t) {
    // The r attribute decides whether a colour was saved; when it was, g, b and a are required
    // too, each within 0-255.
    if (n.attribute("r").empty()) return true;
    return r.byte(n, "r", t.colour.r) && r.byte(n, "g", t.colour.g) && r.byte(n, "b", t.colour.b) &&
           r.byte(n, "a", t.colour.a);
}

// Attributes of each type that must hold whole numbers when present.
const std::vector<const char*>& numericAttributes(int32_t type) {
    static const std::vector<const char*> text{
        "width",        "height",       "fontSize",     "textSpeed",     "textStyle",     "textShadow",
        "textShadow:r", "textShadow:g", "textShadow:b", "textLineSize",  "textAlignment", "skin_xPos",
        "skin_yPos",    "scroll_x",     "scroll_y",     "scroll_height", "maxChars"};
    static const std::vector<const char*> button{"triggerType", "slotNumber", "btnTextFontSize"};
    static const std::vector<const char*> trackbar{"width", "varMin", "varMax"};
    static const std::vector<const char*> none;
    // Only these type numbers have checked attributes; other types accept any attribute text.
    if (type == 4 || type == 15) return text;
    if (type == 5 || type == 11) return button;
    if (type == 12) return trackbar;
    return none;
}

bool readEntity(Game& game, Reader& r, const pugi::xml_node& n, int32_t layer, SavedEntity& e) {
    e.layer = layer;
    if (n.attribute("nType").empty()) {
        e.placeholder = true;
        return true;
    }
    if (!r.integer(n, "nType", e.type) || !r.boolean(n, "incamera", e.inCamera)) return false;
    e.name = Reader::text(n, "name");
    e.shader = Reader::text(n, "shader-frag");
    if (!readTransform(game, r, n, e.transform) || !readColour(r, n, e.transform)) return false;
    // Every attribute of the element, including those already read into fields above, is kept as
    // text in attrs.
    for (const pugi::xml_attribute& a : n.attributes())
        e.attrs[a.name()] = NHelper::s2ws(a.value());
    // These attributes are only checked to parse; the parsed value is thrown away, and the text in
    // attrs is what is kept.
    for (const char* attr : numericAttributes(e.type)) {
        int32_t unused = 0;
        if (!n.attribute(attr).empty() && !r.integer(n, attr, unused)) return false;
    }
    return true;
}

bool readEntities(Game& game, Reader& r, const pugi::xml_node& root, SlotData& out) {
    for (const pugi::xml_node& layer : root.child("Entities").children("layer")) {
        int32_t number = 0;
        if (!r.integer(layer, "number", number)) return false;
        // Each entity takes the number of the layer element it sits in, and entity order is kept
        // across layers.
        for (const pugi::xml_node& n : layer.children("entity")) {
            SavedEntity e;
            if (!readEntity(game, r, n, number, e)) return false;
            out.entities.push_back(std::move(e));
        }
    }
    return true;
}

bool readSystem(Game& game, Reader& r, const pugi::xml_node& root, SlotData& out) {
    const pugi::xml_node sys = root.child("SysEntities");
    if (const pugi::xml_node camera = sys.child("Camera")) {
        out.hasCamera = true;
        if (!readTransform(game, r, camera, out.camera)) return false;
    }
    if (const pugi::xml_node cursor = sys.child("MouseCursor")) {
        out.hasCursor = true;
        out.cursorImage = Reader::text(cursor, "imageFileName");
    }
    // A missing Backlog element reads as an empty box name with no lines or voices.
    const pugi::xml_node backlog = sys.child("Backlog");
    out.backlogBox = Reader::text(backlog, "useTextbox");
    for (const pugi::xml_node& line : backlog.children("line")) {
        // Only the first kSlotBacklogLines lines in document order are read; any beyond them are
        // dropped without a failure.
        if (out.backlogLines.size() >= kSlotBacklogLines) break;
        out.backlogLines.push_back(NHelper::s2ws(line.text().get()));
    }
    for (const pugi::xml_node& voice : backlog.children("voice")) {
        int32_t at = 0;
        if (!r.integer(voice, "line", at)) return false;
        // A voice whose line number repeats replaces the earlier file for that line.
        out.backlogVoices[at] = Reader::text(voice, "file");
    }
    const pugi::xml_node related = root.child("SysVars").child("EntityRelated");
    out.curTextbox = Reader::text(related, "curUseTextareaName");
    // textAutoWait is required only when EntityRelated exists; otherwise it stays false.
    if (related && !r.boolean(related, "textAutoWait", out.textAutoWait)) return false;
    for (const pugi::xml_node& a : root.child("Animations").children("animRes"))
        out.animations.emplace_back(Reader::text(a, "name"), NHelper::tokenize(Reader::text(a, "tokens")));
    return true;
}

bool readTriggers(Reader& r, const pugi::xml_node& root, SlotData& out) {
    const pugi::xml_node triggers = root.child("InputTriggers");
    // Key triggers are read before mouse triggers, and each table is optional; every entry needs a
    // whole-number key and triggerLine.
    for (const bool mouse : {false, true}) {
        const pugi::xml_node table = triggers.child(mouse ? "MouseTriggers" : "KeyTriggers");
        for (const pugi::xml_node& t : table.children(mouse ? "MouseTrigger" : "KeyTrigger")) {
            SavedTrigger trigger;
            trigger.mouse = mouse;
            if (!r.integer(t, "key", trigger.key) || !r.integer(t, "triggerLine", trigger.line)) return false;
            trigger.command = Reader::text(t, "trigger_function");
            out.triggers.push_back(std::move(trigger));
        }
    }
    return true;
}

} // namespace

namespace {

bool readParsedSlot(Game& game, const pugi::xml_document& doc, SlotData& out, std::wstring& why) {
    Reader r{why};
    const pugi::xml_node root = doc;
    // Info is the one element the document must have; its content is not read here.
    if (!root.child("Info")) return r.fail(L"the document has no Info element");
    if (const pugi::xml_node parsers = root.child("Parsers")) {
        out.hasParsers = true;
        // A missing resumeCalled attribute reads as false, so such slots are applied as older
        // slots were.
        out.resumesCalledScripts = parsers.attribute("resumeCalled").as_bool();
        for (const pugi::xml_node& n : parsers.children("parser")) {
            SavedParser p;
            // out.parsers.empty() marks the first parser, which must be the main script.
            if (!readParser(r, n, out.parsers.empty(), p)) return false;
            out.parsers.push_back(std::move(p));
        }
        // Parsers may be absent entirely, leaving hasParsers false, but when the element exists it
        // must hold at least one parser.
        if (out.parsers.empty()) return r.fail(L"the slot holds no parser");
    }
    // Sections are read in a fixed order and the first failure stops the read; out then holds
    // whatever was read before that failure.
    if (!readEntities(game, r, root, out) || !readSystem(game, r, root, out) || !readTriggers(r, root, out))
        return false;
    // Variables are taken without checks, empty names and duplicates included.
    for (const pugi::xml_node& v : root.child("Variables").children("var"))
        out.variables.emplace_back(Reader::text(v, "var_name"), Reader::text(v, "var_val"));
    // Characters come last and write their reason straight into why.
    return readCharacters(root, out.hasCharacters, out.characters, why);
}

} // namespace

bool readSlotDocument(Game& game, const std::string& path, SlotData& out, std::wstring& why) {
    pugi::xml_document doc;
    // Both entry points parse with pugixml and hand the tree to the same check in readParsedSlot;
    // only the source of the text differs.
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        why = L"the document cannot be read: " + NHelper::s2ws(parsed.description());
        return false;
    }
    return readParsedSlot(game, doc, out, why);
}

bool readSlotText(Game& game, const std::string& document, SlotData& out, std::wstring& why) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(document.data(), document.size());
    if (!parsed) {
        why = L"the document cannot be read: " + NHelper::s2ws(parsed.description());
        return false;
    }
    return readParsedSlot(game, doc, out, why);
}

} // namespace qle::play
