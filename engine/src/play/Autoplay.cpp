// Headless play for game authors (qlplay --autoplay): reading advances by itself, the scene is written as
// a PNG each time the script stops for the reader, and every error reported to the player is collected
// with its script position so the run can fail with a useful message.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "entities/Entity.h"
#include "play/Play.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "play/AutoRead.h"
#include "play/Autoplay.h"
#include "play/AutoplayChoice.h"
#include "play/SkipRead.h"
#include "services/Game.h"
#include "entities/TextboxAccess.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {

std::wstring compactError(const std::wstring& box);

struct AutoplayState {
    bool active = false;
    std::filesystem::path shotsDir;
    int shots = 0;
    std::mutex errorMutex;            // boxes may be reported from any thread that logs
    std::vector<std::wstring> errors; // the first kKeptErrors
    int errorCount = 0;               // all of them
    std::atomic<bool> strict{false};  // warnings of a strict run's kinds count as errors
};

AutoplayState& autoplay() {
    static AutoplayState* const state = new AutoplayState(); // outlives static destruction (late log lines)
    return *state;
}

// A game that raises errors in a loop must not fill memory with them: the first ones say what went wrong,
// the rest are counted.
constexpr size_t kKeptErrors = 100;
// One error's text as kept (the log has the message as written).
constexpr size_t kKeptErrorLength = 2000;

void recordError(const std::wstring& box) {
    AutoplayState& state = autoplay();
    {
        std::lock_guard<std::mutex> lock(state.errorMutex);
        if (state.errorCount < INT32_MAX) ++state.errorCount;
        if (state.errors.size() >= kKeptErrors) return;
        std::wstring line = compactError(box);
        if (line.size() > kKeptErrorLength) line.replace(kKeptErrorLength, std::wstring::npos, L" [...]");
        state.errors.push_back(std::move(line));
        if (state.errors.size() < kKeptErrors) return;
    }
    // Logged outside the lock: the log may call back into autoplay.
    NHelper::OutputDebugStringN(Severity::info,
                                L"[Autoplay] %i errors kept for the report; later ones are only counted \n",
                                static_cast<int>(kKeptErrors));
}

void writeShot(Game& game) {
    AutoplayState& a = autoplay();
    if (a.shotsDir.empty() || !game.pRenderTexture) return;
    wchar_t name[32];
    std::swprintf(name, 32, L"shot-%04d.png", a.shots + 1);
    const std::filesystem::path file = a.shotsDir / name;
    const sf::Image image = game.pRenderTexture->getTexture().copyToImage();
    if (!image.saveToFile(file.string())) {
        NHelper::OutputDebugStringN(Severity::error, L"[Autoplay] ERROR: could not write %s \n",
                                    NHelper::s2ws(file.string()).c_str());
        return;
    }
    ++a.shots;
    NHelper::OutputDebugStringN(Severity::info, L"[Autoplay] wrote %s \n",
                                NHelper::s2ws(file.string()).c_str());
}

bool textStillFlowing(NovelState& state) {
    const EntityPtr box = currentTextbox(state);
    return box && textboxIsFlowing(*box);
}

// The main script has read its last line, nothing was called on top of it, and no wait, timer or flowing
// text is left that could still change what happens.
bool finished(Game& game, NovelState& state) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() != 1) return false;
    const std::shared_ptr<Parser> main = stack->front();
    const uint8_t s = main->getState();
    const bool idle = s == PARSE_FIN || s == PARSE_CONT || s == PARSE_SCRIPT_FIN;
    return main->isAtEnd() && idle && state.timers.empty() && !textStillFlowing(state);
}

// "[Quillane] message\nscript: (name) lineno: n" as one line: "script name, line n: message".
std::wstring compactError(const std::wstring& box) {
    std::wstring message = box;
    std::wstring where;
    const size_t at = box.rfind(L"script: (");
    const size_t close = at == std::wstring::npos ? at : box.find(L") lineno: ", at);
    if (close != std::wstring::npos) {
        where = L"script " + box.substr(at + 9, close - at - 9) + L", line " + box.substr(close + 10) + L": ";
        message = box.substr(0, at);
    }
    if (message.rfind(L"[Quillane] ", 0) == 0) message.erase(0, 11);
    std::wstring out = where;
    bool space = false;
    for (wchar_t c : message) {
        if (c == L'\n' || c == L'\r' || c == L'\t' || c == L' ') {
            space = true;
            continue;
        }
        if (space && !out.empty() && out.back() != L' ') out += L' ';
        space = false;
        out += c;
    }
    return out;
}

// The warnings a strict run fails on: a line no command takes, a file or bookmark that is not there.
bool failsStrictRun(const std::wstring& message) {
    if (message.find(L"UNKNOWN or INVALID COMMAND") != std::wstring::npos) return true;
    if (message.find(L"image not loaded") != std::wstring::npos) return true;
    return message.find(L"searched bookmark:") != std::wstring::npos &&
           message.find(L"does not exist") != std::wstring::npos;
}

// Told of every error the player was shown and of every warning during play.
void observePlay(Severity severity, const std::wstring& message, const std::wstring& script, int line) {
    if (severity == Severity::warning && (!autoplay().strict.load() || !failsStrictRun(message))) return;
    if (severity == Severity::info) return;
    std::wstring box = L"[Quillane] " + message;
    if (!script.empty()) box += L"\nscript: (" + script + L") lineno: " + std::to_wstring(line);
    recordError(box);
}

} // namespace

} // namespace qle::play

QL_EXPORT void setAutoplayStrict(bool strict) {
    qle::play::autoplay().strict.store(strict);
}

namespace qle::play {
void startAutoplay(Game& game, const wchar_t* shotsDir) {
    qle::play::AutoplayState& a = qle::play::autoplay();
    a.active = true;
    a.shotsDir =
        shotsDir && *shotsDir ? std::filesystem::path(qle::NHelper::ws2s(shotsDir)) : std::filesystem::path();
    if (!a.shotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a.shotsDir, ec);
    }
    qle::play::setAutoAdvanceHook(game, &qle::play::writeShot);
    // Without screenshots nobody looks at the lines: read on as skip does, read or unread, so a game's CI
    // run takes seconds. With screenshots every stop is kept, one shot each.
    qle::play::setSkipEverything(game, a.shotsDir.empty());
    qle::DebugLog::setPlayObserver(&qle::play::observePlay);
}
} // namespace qle::play

namespace qle::play {
// One autoplay step after a frame (the UpdateAutoplay export runs it on the current game).
bool updateAutoplay(Game& game) {
    qle::play::AutoplayState& a = qle::play::autoplay();
    qle::NovelState* state = game.SysVars();
    if (!a.active || !state) return false;
    if (qle::play::skipEverything(game))
        state->textReadMethod = qle::ReadMethod::skip;
    else if (state->textReadMethod == qle::ReadMethod::manual)
        state->textReadMethod = qle::ReadMethod::automatic;
    qle::play::stepAutoplayChoice(game);
    return qle::play::finished(game, *state);
}
} // namespace qle::play

QL_EXPORT int getAutoplayShotCount() {
    return qle::play::autoplay().shots;
}

QL_EXPORT int fillAutoplayErrors(wchar_t* buffer, int capacity) {
    qle::play::AutoplayState& a = qle::play::autoplay();
    std::lock_guard<std::mutex> lock(a.errorMutex);
    if (buffer && capacity > 0) {
        // Whole lines only, as many as fit, then how many were left out.
        const size_t room = static_cast<size_t>(capacity - 1);
        std::wstring all;
        size_t listed = 0;
        for (const std::wstring& error : a.errors) {
            if (all.size() + error.size() + 1 > room - std::min<size_t>(room, 64)) break;
            all += error + L"\n";
            ++listed;
        }
        if (listed < static_cast<size_t>(a.errorCount))
            all += L"... and " + std::to_wstring(a.errorCount - static_cast<int>(listed)) + L" more\n";
        const size_t n = std::min(all.size(), room);
        all.copy(buffer, n);
        buffer[n] = L'\0';
    }
    return a.errorCount;
}
