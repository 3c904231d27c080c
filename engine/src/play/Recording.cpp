/*
 * Turns window events into the words of a recording's "e" lines and back, writes the header,
 * checkpoint and carried-file text, and reads a whole recording into a Recording. Reading goes
 * line by line through LineReader, which keeps its state between lines. The first line must carry
 * the version. Each "u" line adds updates, and the "e" and "w" lines after it attach to the last
 * of those updates. A "file" line switches the reader to take exactly its count of "| " lines.
 * Every number read is checked against a bound before it is stored.
 */
#include "play/Recording.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "support/NHelper.h"

namespace qle::play::recording {
namespace {

// 1 << 20 is 1048576: the bound on coordinates and window sizes, well inside int, so the casts
// after a check cannot wrap.
constexpr int kMaxCoordinate = 1 << 20;

// Four characters for alt, control, shift and system in that order; Control+Shift gives "0110".
std::string mods(const sf::Event::KeyEvent& key) {
    std::string out = "0000";
    out[0] = key.alt ? '1' : '0';
    out[1] = key.control ? '1' : '0';
    out[2] = key.shift ? '1' : '0';
    out[3] = key.system ? '1' : '0';
    return out;
}

// Anything but exactly four characters of 0 and 1 fails, for example "011" or "01a0".
bool readMods(const std::string& text, sf::Event::KeyEvent& key) {
    if (text.size() != 4 || text.find_first_not_of("01") != std::string::npos) return false;
    key.alt = text[0] == '1';
    key.control = text[1] == '1';
    key.shift = text[2] == '1';
    key.system = text[3] == '1';
    return true;
}

// Reads into long long, so a value beyond int such as 5000000000 is rejected by the bound rather
// than wrapped by the cast.
bool coordinate(std::istream& in, int& value) {
    long long v = 0;
    if (!(in >> v) || v < -kMaxCoordinate || v > kMaxCoordinate) return false;
    value = static_cast<int>(v);
    return true;
}

// The value is stored even when it is out of range; only the returned false tells the caller not
// to use it.
bool inRange(std::istream& in, long long low, long long high, long long& value) {
    return static_cast<bool>(in >> value) && value >= low && value <= high;
}

bool keyFromText(std::istream& in, sf::Event& event) {
    long long code = 0;
    std::string flags;
    // The code may be -1, SFML's Unknown key, up to the last real key.
    if (!inRange(in, -1, sf::Keyboard::KeyCount - 1, code) || !(in >> flags)) return false;
    event.key.code = static_cast<sf::Keyboard::Key>(code);
    return readMods(flags, event.key);
}

bool buttonFromText(std::istream& in, sf::Event& event) {
    long long button = 0;
    if (!inRange(in, 0, sf::Mouse::ButtonCount - 1, button)) return false;
    event.mouseButton.button = static_cast<sf::Mouse::Button>(button);
    return coordinate(in, event.mouseButton.x) && coordinate(in, event.mouseButton.y);
}

// Gamepad events: the pad's number, then its button, or its axis and position (-100 to 100).
bool padFromText(const std::string& kind, std::istream& in, sf::Event& event) {
    // The pad number comes first for every gamepad kind, so "padon 2" needs no more words.
    long long pad = 0, value = 0;
    if (!inRange(in, 0, sf::Joystick::Count - 1, pad)) return false;
    const unsigned id = static_cast<unsigned>(pad);
    if (kind == "padon" || kind == "padoff") {
        event.type = kind == "padon" ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
        event.joystickConnect.joystickId = id;
        return true;
    }
    if (kind == "padmove") {
        float position = 0;
        event.type = sf::Event::JoystickMoved;
        if (!inRange(in, 0, sf::Joystick::AxisCount - 1, value) || !(in >> position) ||
            !std::isfinite(position) || std::fabs(position) > 100.f)
            return false;
        event.joystickMove = {id, static_cast<sf::Joystick::Axis>(value), position};
        return true;
    }
    // Only "pad" and "padup" reach here, since the caller passes no other kinds. The type is set
    // before the button is checked, and a failure makes the caller discard the whole event.
    event.type = kind == "pad" ? sf::Event::JoystickButtonPressed : sf::Event::JoystickButtonReleased;
    if (!inRange(in, 0, sf::Joystick::ButtonCount - 1, value)) return false;
    event.joystickButton = {id, static_cast<unsigned>(value)};
    return true;
}

} // namespace

// Writes the kind word, then the fields as numbers, enums included, in the order eventFromText
// reads them; a left press at (10, 20) gives "press 0 10 20". For any other kind of event it
// returns false and leaves text as it was.
bool eventToText(const sf::Event& e, std::string& text) {
    std::ostringstream out;
    switch (e.type) {
    case sf::Event::Closed:
        out << "close";
        break;
    case sf::Event::Resized:
        out << "resize " << e.size.width << ' ' << e.size.height;
        break;
    case sf::Event::LostFocus:
        out << "focus 0";
        break;
    case sf::Event::GainedFocus:
        out << "focus 1";
        break;
    case sf::Event::MouseEntered:
        out << "enter";
        break;
    case sf::Event::MouseLeft:
        out << "leave";
        break;
    case sf::Event::TextEntered:
        out << "text " << e.text.unicode;
        break;
    case sf::Event::KeyPressed:
        out << "key " << e.key.code << ' ' << mods(e.key);
        break;
    case sf::Event::KeyReleased:
        out << "keyup " << e.key.code << ' ' << mods(e.key);
        break;
    case sf::Event::MouseWheelMoved:
        out << "wheel " << e.mouseWheel.delta << ' ' << e.mouseWheel.x << ' ' << e.mouseWheel.y;
        break;
    case sf::Event::MouseWheelScrolled:
        out << "scroll " << e.mouseWheelScroll.wheel << ' ' << e.mouseWheelScroll.delta << ' '
            << e.mouseWheelScroll.x << ' ' << e.mouseWheelScroll.y;
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        out << (e.type == sf::Event::MouseButtonPressed ? "press " : "release ") << e.mouseButton.button
            << ' ' << e.mouseButton.x << ' ' << e.mouseButton.y;
        break;
    case sf::Event::MouseMoved:
        out << "move " << e.mouseMove.x << ' ' << e.mouseMove.y;
        break;
    case sf::Event::JoystickButtonPressed:
    case sf::Event::JoystickButtonReleased:
        out << (e.type == sf::Event::JoystickButtonPressed ? "pad " : "padup ") << e.joystickButton.joystickId
            << ' ' << e.joystickButton.button;
        break;
    case sf::Event::JoystickMoved:
        out << "padmove " << e.joystickMove.joystickId << ' ' << e.joystickMove.axis << ' '
            << e.joystickMove.position;
        break;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
        out << (e.type == sf::Event::JoystickConnected ? "padon " : "padoff ")
            << e.joystickConnect.joystickId;
        break;
    default:
        return false;
    }
    text = out.str();
    return true;
}

// The event is cleared first, so fields a kind does not read stay zero. The kind word picks the
// branch, and each branch sets ok from its bound checks.
bool eventFromText(const std::string& text, sf::Event& event, std::string& error) {
    std::istringstream in(text);
    std::string kind;
    in >> kind;
    event = sf::Event{};
    long long value = 0;
    bool ok = true;
    if (kind == "close") {
        event.type = sf::Event::Closed;
    } else if (kind == "resize") {
        event.type = sf::Event::Resized;
        // The comma expressions store the width only after its check passes. The && chain stops at
        // the first bad word, so "resize 0 600" fails before the height is read.
        ok = inRange(in, 1, kMaxCoordinate, value) &&
             (event.size.width = static_cast<unsigned>(value), true) &&
             inRange(in, 1, kMaxCoordinate, value) &&
             (event.size.height = static_cast<unsigned>(value), true);
    } else if (kind == "focus") {
        ok = inRange(in, 0, 1, value);
        // When the word is missing or out of range, ok is false and this type is never used.
        event.type = value ? sf::Event::GainedFocus : sf::Event::LostFocus;
    } else if (kind == "enter" || kind == "leave") {
        event.type = kind == "enter" ? sf::Event::MouseEntered : sf::Event::MouseLeft;
    } else if (kind == "text") {
        event.type = sf::Event::TextEntered;
        // Zero is rejected, as is anything above the last Unicode code point.
        ok = inRange(in, 1, 0x10FFFF, value);
        event.text.unicode = static_cast<sf::Uint32>(value);
    } else if (kind == "key" || kind == "keyup") {
        event.type = kind == "key" ? sf::Event::KeyPressed : sf::Event::KeyReleased;
        ok = keyFromText(in, event);
    } else if (kind == "wheel") {
        event.type = sf::Event::MouseWheelMoved;
        ok = inRange(in, -1000, 1000, value) && coordinate(in, event.mouseWheel.x) &&
             coordinate(in, event.mouseWheel.y);
        event.mouseWheel.delta = static_cast<int>(value);
    } else if (kind == "scroll") {
        event.type = sf::Event::MouseWheelScrolled;
        float delta = 0;
        // The wheel is 0 or 1, and the delta must be finite and at most 1000 either way.
        ok = inRange(in, 0, 1, value) && (in >> delta) && std::isfinite(delta) && std::fabs(delta) <= 1000 &&
             coordinate(in, event.mouseWheelScroll.x) && coordinate(in, event.mouseWheelScroll.y);
        event.mouseWheelScroll.wheel = static_cast<sf::Mouse::Wheel>(value);
        event.mouseWheelScroll.delta = delta;
    } else if (kind == "press" || kind == "release") {
        event.type = kind == "press" ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
        ok = buttonFromText(in, event);
    } else if (kind == "pad" || kind == "padup" || kind == "padmove" || kind == "padon" || kind == "padoff") {
        ok = padFromText(kind, in, event);
    } else if (kind == "move") {
        event.type = sf::Event::MouseMoved;
        ok = coordinate(in, event.mouseMove.x) && coordinate(in, event.mouseMove.y);
    } else {
        error = "unknown event \"" + kind + "\"";
        return false;
    }
    std::string rest;
    // Words left over make the event malformed, so "close now" fails rather than reading as
    // "close".
    if (ok && (in >> rest)) ok = false;
    if (!ok) error = "malformed \"" + kind + "\" event";
    return ok;
}

// The version line comes first because parse rejects any other first line. The wall line is
// written only when wallStart is known; the renderer is not written here.
std::string headerText(const Header& h) {
    std::ostringstream out;
    out << "quillane-recording " << kVersion << "\nengine " << h.engine << "\ngame " << h.game << "\nwindow "
        << h.width << ' ' << h.height << "\nseed " << h.seed << "\nstart " << h.start << '\n';
    if (h.wallStart >= 0) out << "wall " << h.wallStart << '\n';
    return out.str();
}

std::string checkpointText(const Checkpoint& c) {
    std::ostringstream out;
    // A drawnAgo of -1 from a version 1 recording is written as 0. The script goes last because
    // the reader takes the rest of the line for it, spaces included.
    out << "w " << c.number << ' ' << c.line << ' ' << c.frame << ' ' << std::max(c.drawnAgo, 0) << ' '
        << NHelper::ws2s(c.script) << '\n';
    return out.str();
}

std::string carriedFileText(const CarriedFile& file) {
    std::string body;
    size_t lines = 0;
    std::istringstream in(file.text);
    // A final newline adds no line, so "a\nb\n" gives "file P 2" followed by "| a" and "| b".
    for (std::string line; std::getline(in, line); ++lines)
        body += "| " + line + "\n";
    return "file " + file.path + " " + std::to_string(lines) + "\n" + body;
}

namespace {

struct LineReader {
    Recording& rec;
    std::string& error;
    int number = 0;
    // While this is above zero, every line read is a line of the last carried file.
    size_t fileLinesLeft = 0; // lines of the carried file still to come
    // Summed over all carried files, prefixes included, and compared with kMaxCarriedBytes.
    size_t carriedBytes = 0;

    // Always returns false, so a check can end with "|| fail(...)".
    bool fail(const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    }

    bool header(const std::string& key, std::istringstream& in) {
        Header& h = rec.header;
        long long a = 0, b = 0;
        // A line that has only its key fails, because there is nothing to read after it.
        if (key == "engine") return static_cast<bool>(in >> h.engine) || fail("no engine version");
        if (key == "game") return static_cast<bool>(in >> h.game) || fail("no game identity");
        if (key == "renderer") {
            // The renderer is the rest of the line and may be empty.
            std::getline(in >> std::ws, h.renderer);
            return true;
        }
        if (key == "window") {
            if (!(in >> a >> b) || a < 1 || b < 1 || a > kMaxCoordinate || b > kMaxCoordinate)
                return fail("bad window size");
            h.width = static_cast<int>(a);
            h.height = static_cast<int>(b);
            return true;
        }
        if (key == "seed") {
            if (!(in >> a) || a < 0 || a > UINT32_MAX) return fail("bad seed");
            h.seed = static_cast<uint32_t>(a);
            return true;
        }
        // Only "start" and "wall" get this far. Both take a count from 0 to 2^52.
        if (!(in >> a) || a < 0 || a > (int64_t{1} << 52)) return fail("bad start time");
        (key == "wall" ? h.wallStart : h.start) = a;
        return true;
    }

    // Each number on a "u" line becomes its own update with no events, so "u 16 17" adds two
    // updates.
    bool steps(std::istringstream& in) {
        long long step = 0;
        int count = 0;
        while (in >> step) {
            if (step < 0 || step > kMaxStepMs) return fail("bad clock step");
            rec.updates.push_back(Update{step, {}, false, {}});
            ++count;
        }
        return count > 0 || fail("an update line without steps");
    }

    bool checkpoint(std::istringstream& in) {
        // A checkpoint belongs to the latest update, and at most one is allowed per update.
        if (rec.updates.empty() || rec.updates.back().hasCheckpoint)
            return fail("a checkpoint without its update");
        Checkpoint c;
        long long wait = 0, at = 0, ago = 0;
        std::string script;
        if (!(in >> wait >> at >> c.frame) || wait < 1 || wait > INT32_MAX || at < 0 || at > INT32_MAX)
            return fail("malformed checkpoint");
        // Version 1 has no drawnAgo word, so its checkpoints keep -1.
        if (rec.version >= 2) {
            if (!(in >> ago) || ago < 0 || ago > INT32_MAX) return fail("malformed checkpoint");
            c.drawnAgo = static_cast<int>(ago);
        }
        std::getline(in >> std::ws, script);
        c.number = static_cast<int>(wait);
        c.line = static_cast<int>(at);
        c.script = NHelper::s2ws(script);
        rec.updates.back().hasCheckpoint = true;
        rec.updates.back().checkpoint = std::move(c);
        return true;
    }

    bool carriedFile(std::istringstream& in) {
        std::string path;
        long long lines = 0;
        if (!(in >> path >> lines) || lines < 0 || lines > 1000000) return fail("malformed file line");
        bool known = false;
        // The path must match one of kCarriedFiles exactly; any other path fails the whole
        // recording.
        for (const char* name : kCarriedFiles)
            known = known || path == name;
        if (!known) return fail("a file the replay does not take: " + path);
        rec.files.push_back(CarriedFile{path, {}});
        // Zero lines is allowed: the reader then goes straight back to normal lines.
        fileLinesLeft = static_cast<size_t>(lines);
        return true;
    }

    bool carriedLine(const std::string& text) {
        // A line without the "|" prefix inside a carried file fails, blank lines included.
        if (text.rfind("|", 0) != 0) return fail("the carried file ends early");
        --fileLinesLeft;
        carriedBytes += text.size();
        if (carriedBytes > kMaxCarriedBytes) return fail("carried files too large");
        // Drops "| " from the front; a bare "|" gives an empty line. "| x" is stored as "x\n".
        rec.files.back().text += text.substr(text.size() > 1 ? 2 : 1) + "\n";
        return true;
    }

    bool line(const std::string& text) {
        ++number;
        // Carried lines are checked before blank and comment lines are skipped, so a "#" inside a
        // carried file fails and is never skipped.
        if (fileLinesLeft > 0) return carriedLine(text);
        // Skipped lines still count in number, so the line numbers in error messages match the
        // file.
        if (text.empty() || text[0] == '#') return true;
        std::istringstream in(text);
        std::string key;
        in >> key;
        // The version check covers only the line numbered 1; any version from 1 to kVersion is
        // accepted.
        if (number == 1) {
            int version = 0;
            if (key != "quillane-recording" || !(in >> version)) return fail("not a recording");
            rec.version = version;
            return (version >= 1 && version <= kVersion) ||
                   fail("recording version " + std::to_string(version) + " (this engine reads 1 to " +
                        std::to_string(kVersion) + ")");
        }
        if (key == "engine" || key == "game" || key == "renderer" || key == "window" || key == "seed" ||
            key == "start" || key == "wall")
            return header(key, in);
        if (key == "u") return steps(in);
        if (key == "file") return carriedFile(in);
        if (key == "w") return checkpoint(in);
        if (key == "e") {
            if (rec.updates.empty()) return fail("an event before the first update");
            sf::Event event;
            std::string why;
            // substr(2) drops the "e " before the event's words.
            if (!eventFromText(text.substr(2), event, why)) return fail(why);
            rec.updates.back().events.push_back(event);
            return true;
        }
        return fail("unknown line \"" + key + "\"");
    }
};

} // namespace

bool parse(const std::string& text, Recording& recording, std::string& error) {
    // The recording is reset first, so after a failure it holds only what was read before the bad
    // line.
    recording = Recording{};
    if (text.size() > kMaxFileBytes) {
        // kMaxFileBytes >> 20 is 256, so the message reads "larger than 256 MB".
        error = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    LineReader reader{recording, error};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped so files with Windows line endings read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!reader.line(line)) return false;
    }
    // Text with no lines at all is rejected here; the line loop alone would accept it.
    if (reader.number == 0) {
        error = "empty file";
        return false;
    }
    // The text ended while lines of a carried file were still expected.
    if (reader.fileLinesLeft > 0) {
        error = "line " + std::to_string(reader.number) + ": the carried file ends early";
        return false;
    }
    return true;
}

} // namespace qle::play::recording
