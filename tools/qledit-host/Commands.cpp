// The command set of qledit-host (docs/editor.md lists it). Each command answers with one line that starts
// with "ok" or "error", so a driving program can wait for it.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "Host.h"
#include "quillane/Engine.h"

namespace {

// Decodes UTF-8 to one wchar_t per code point. The lead byte sets how many continuation bytes
// follow: 0xxxxxxx none, 110xxxxx one, 1110xxxx two, 11110xxx three. For example, C3 A9 gives
// extra 1, then 0x03 from the lead and 0x29 from the next byte, so (0x03 << 6) | 0x29 = 0xE9.
std::wstring widen(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) { // UTF-8 to UTF-32, invalid bytes as U+FFFD
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A byte that cannot start a sequence, or a sequence cut short by the end of the string,
        // becomes one U+FFFD. Only that one byte is consumed, so the following bytes are retried
        // one at a time.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out += static_cast<wchar_t>(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// The inverse of widen, used for text the engine returns. The code point's range picks one to four
// bytes, and each continuation byte carries six bits under a 10 prefix.
std::string narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t wc : s) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The path is relative to the working directory. The bytes are read unchanged in binary mode and
// decoded as UTF-8. On failure, text is left as it was.
bool readScript(const std::string& name, std::wstring& text) {
    std::ifstream in("Scripts/" + name, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = widen(bytes.str());
    return true;
}

// Each step drives one engine update, with a 15 ms pause between steps, so the driver can let time
// pass. A count of zero or less does nothing.
void frames(int count) {
    for (int i = 0; i < count; ++i) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// load NAME [LINE]: (re)reads Scripts/NAME and pushes it; the same script at the cursor's line amends from
// there, anything else restarts the script and reads to LINE (default 1).
void load(Host& host, std::istringstream& args) {
    std::string name;
    int line = 1;
    args >> name >> line;
    std::wstring text;
    if (name.empty() || !readScript(name, text)) {
        std::cout << "error cannot read Scripts/" << name << "\n";
        return;
    }
    // Kept so that moveTo can send the same script text again at another line without rereading
    // the file.
    host.script = name;
    host.text = text;
    host.line = line;
    // load passes 1 as the last argument, while moveTo passes 0 for the same call.
    setNovelScriptText(widen(name).c_str(), text.c_str(), line, 1);
    std::cout << "ok load " << name << " " << line << "\n";
}

// Uses the script and text held by the last successful load.
void moveTo(Host& host, int line) {
    host.line = line;
    setNovelScriptText(widen(host.script).c_str(), host.text.c_str(), line, 0);
    std::cout << "ok line " << line << "\n";
}

void info() {
    int32_t state = 0;
    // The extra element plus zero-filling leaves a terminator even when the engine fills all
    // kQlNameChars characters.
    wchar_t name[kQlNameChars + 1] = {};
    QlSelection selection{};
    const QlInformation record = getDLLInformation(&state, name, &selection, 1);
    std::cout << "ok info mouse " << record.mouseX << " " << record.mouseY << " updates "
              << record.updatesLastSecond << " frames " << record.framesLastSecond << " parser "
              << record.parserState << " selection " << selection.state << " " << selection.kind << " "
              << selection.width << " " << selection.height << " " << selection.value << " name "
              << narrow(name) << "\n";
}

void resize(Host& host, int width, int height) {
    // Checked before the casts to unsigned, where a negative size would wrap to a huge one.
    if (width <= 0 || height <= 0) {
        std::cout << "error resize needs a width and a height\n";
        return;
    }
    XResizeWindow(host.display, host.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the X server has handled the resize before the engine is given the new
    // resolution.
    XSync(host.display, False);
    setEngineResolution(width, height);
    std::cout << "ok resize " << width << " " << height << "\n";
}

// particles IMAGE COUNT LIFEMIN LIFEMAX CX CY SX SY: opens the preview (beside the game window) if needed
// and sets its emitter.
void particles(Host& host, std::istringstream& args) {
    std::string image;
    int count = 0, lifeMin = 0, lifeMax = 0, cx = 0, cy = 0, sx = 0, sy = 0;
    // Values missing from the command stay 0.
    args >> image >> count >> lifeMin >> lifeMax >> cx >> cy >> sx >> sy;
    // The preview window is created once and reused. host.preview is nonzero while it is open, and
    // closeparticles sets it back to 0.
    if (!host.preview) host.preview = CreateRenderWindow_ParticleSys(nullptr, host.window, 320, 240);
    if (!host.preview) {
        std::cout << "error no particle window\n";
        return;
    }
    SetParticleInfo(widen(image).c_str(), count, 0, lifeMin, lifeMax, cx, cy, sx, sy, 0, 0);
    std::cout << "ok particles " << host.preview << "\n";
}

} // namespace

// Called with host; it updates the particle preview only while that preview exists.
void updatePreview(Host& host) {
    if (host.preview) UpdateRenderWindow_ParticleSys();
}

// Returns false only for an unknown command. A blank line returns true and prints nothing. A known
// word whose numbers fail to parse falls through to the unknown-command answer.
bool runCommand(Host& host, const std::string& commandLine) {
    std::istringstream args(commandLine);
    std::string word;
    if (!(args >> word)) return true;
    int a = 0, b = 0;
    if (word == "load") {
        load(host, args);
    } else if (word == "line" && (args >> a)) {
        moveTo(host, a);
    } else if (word == "play" || word == "edit") {
        setGameMode(word == "play" ? 1 : 0);
        std::cout << "ok " << word << "\n";
    } else if (word == "addcg" && (args >> word)) {
        AddCG(widen(word).c_str());
        std::cout << "ok addcg\n";
    } else if (word == "resize" && (args >> a >> b)) {
        resize(host, a, b);
    } else if (word == "info") {
        info();
    } else if (word == "frames" && (args >> a)) {
        frames(a);
        std::cout << "ok frames " << a << "\n";
    } else if (word == "window") {
        std::cout << "ok window " << host.window << " " << host.engine << "\n";
    } else if (word == "bbox" && (args >> a)) {
        setBoundingBoxDisplay(static_cast<uint8_t>(a));
        std::cout << "ok bbox\n";
    } else if (word == "particles") {
        particles(host, args);
    } else if (word == "closeparticles") {
        DestroyRenderWindow_ParticleSys();
        host.preview = 0;
        std::cout << "ok closeparticles\n";
    } else if (word == "quit") {
        host.quit = true;
        std::cout << "ok quit\n";
    } else {
        std::cout << "error unknown command: " << commandLine << "\n";
        std::cout.flush();
        return false;
    }
    // Flushed so a driving program reading the pipe sees each answer line at once.
    std::cout.flush();
    return true;
}
