#include "play/Replay.h"

#include <ctime>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include <SFML/Graphics/Image.hpp>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "play/Recording.h"
#include "play/ReplayFrames.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Pointer.h"
#include "services/Game.h"
#include "services/VariablesStore.h"
#include "support/AtomicFile.h"
#include "support/GamePath.h"
#include "support/NHelper.h"
#include "support/WriteTrouble.h"

namespace qle::play::replay {
namespace {

namespace fs = std::filesystem;

// A replay at full speed puts a frame on the screen at most this often.
constexpr int64_t kPresentEveryMs = 100;

// Where the story waits. A helper script called for each line waits at the same line every time, in a new
// parser: the parser's serial tells those waits apart, and only the script and line are recorded.
struct Wait {
    std::wstring script;
    int line = -1;
    uint64_t parser = 0;
    bool operator==(const Wait& o) const {
        return script == o.script && line == o.line && parser == o.parser;
    }
    bool sameSpot(const Wait& o) const { return script == o.script && line == o.line; }
};

struct ReplayState {
    Status status = Status::off;
    bool maxSpeed = false;
    std::string message;
    int64_t now = 0;           // the driven clock's reading
    int64_t steadyStart = 0;   // recording: the steady clock when the recording started
    int64_t wallStart = -1;    // the recorded play's wall clock at its start (Recording.h)
    int64_t lastRealMs = 0;    // replaying: the steady clock at the last update
    int64_t lastPresentMs = 0; // replaying at full speed: when a frame was last put on the screen
    // recording
    std::FILE* file = nullptr;
    std::string path;
    std::vector<int64_t> pendingSteps; // steps of updates not written yet
    std::string pendingLines;          // the last update's events and checkpoint
    // replaying
    recording::Recording rec;
    size_t next = 0; // the update to run next
    fs::path shotsDir;
    fs::path expectedDir;      // --expect-shots: the frames each wait must show
    bool compareFrames = true; // false when another renderer drew the recorded frames
    std::vector<sf::Event> events;
    // At full speed: the updates whose frame a checkpoint reads; the others' frames are not rasterised.
    std::vector<bool> framesRead;
    // both
    int64_t updates = 0;    // the updates begun so far
    int64_t lastDrawn = -1; // the update that last drew into the render texture
    Wait lastWait;
    int checkpoints = 0;
    int64_t checkpointedUpdate = -1; // recording: the update whose checkpoint was taken last
    bool gameChanged = false;        // replaying: the game's scripts or settings differ from the recorded
};

ReplayState& state() {
    static ReplayState s;
    return s;
}

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void driveClock(int64_t start) {
    state().now = start;
    platform::setClockForTesting([] { return state().now; });
}

// Where the current parser waits, or line -1 when it does not.
Wait currentWait(Game& game) {
    qle::NParser* stack = game.PeekParserStack();
    if (!stack || stack->size() == 0) return {};
    const int s = game.Lines().currentState();
    const bool waiting = s == PARSE_FIN || s == WAIT_BUTTON_SELECT || s == WAIT_MSGBOX_SELECT ||
                         s == WAIT_TEXT_INPUT || s == WAIT_MOVIE_FIN_USER_CAN_END;
    Wait wait;
    int32_t line = 0;
    if (!waiting || !game.Lines().position(wait.script, line)) return {};
    wait.line = line;
    wait.parser = stack->back()->serial;
    return wait;
}

// Another renderer draws glyph edges and gradients a little differently: its frames are compared through
// --expect-shots and its tolerance, never by hash.
void checkRenderer() {
    ReplayState& s = state();
    const std::string now = currentRenderer();
    if (s.rec.header.renderer.empty() || now == s.rec.header.renderer) return;
    s.compareFrames = false;
    NHelper::OutputDebugStringN(
        Severity::warning,
        L"[Replay] WARNING: the recording was drawn by %s, this replay by %s: frames are "
        L"not compared by hash (--expect-shots compares them with a tolerance) \n",
        NHelper::s2ws(s.rec.header.renderer).c_str(), NHelper::s2ws(now).c_str());
}

void flushRecording() {
    ReplayState& s = state();
    if (!s.file) return;
    std::string text;
    for (size_t i = 0; i < s.pendingSteps.size(); ++i)
        text += (i == 0 ? "u " : " ") + std::to_string(s.pendingSteps[i]);
    if (!text.empty()) text += '\n';
    text += s.pendingLines;
    s.pendingSteps.clear();
    s.pendingLines.clear();
    // Written through at once: a play that crashes or is killed leaves its recording up to that moment.
    if (!text.empty() &&
        (std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fflush(s.file) != 0)) {
        NHelper::OutputDebugStringN(
            Severity::error, L"[Replay] ERROR: the recording could not be written: recording stops \n");
        std::fclose(s.file);
        s.file = nullptr;
        s.status = Status::failed;
    }
}

void diverge(int number, const Wait& recorded, const Wait& now, const std::string& why) {
    ReplayState& s = state();
    const auto where = [](const Wait& w) {
        return w.line < 0 ? std::string("no wait") : NHelper::ws2s(w.script) + ":" + std::to_string(w.line);
    };
    s.message = "diverged at wait " + std::to_string(number) + ": recorded " + where(recorded) + ", now " +
                where(now) + why;
    if (s.gameChanged) s.message += "; the game's scripts or settings changed since the recording";
    s.status = Status::diverged;
    NHelper::OutputDebugStringN(Severity::info, L"[Replay] %s \n", NHelper::s2ws(s.message).c_str());
}

void checkpointRecording(Game& game, const Wait& wait) {
    ReplayState& s = state();
    s.checkpointedUpdate = s.updates;
    sf::Image image;
    recording::Checkpoint c{++s.checkpoints, wait.script, wait.line, frameHash(game, image),
                            s.lastDrawn < 0 ? 0 : static_cast<int>(s.updates - 1 - s.lastDrawn)};
    writeShot(image, s.shotsDir, c.number);
    s.pendingLines += recording::checkpointText(c);
}

// wait: where the replay stands at the checkpoint's moment (null: it does not stand at one then).
void checkpointReplay(Game& game, const Wait* wait) {
    ReplayState& s = state();
    const recording::Update& update = s.rec.updates[s.next - 1];
    if (!wait && !update.hasCheckpoint) return;
    const int number = s.checkpoints + 1;
    const Wait recorded =
        update.hasCheckpoint ? Wait{update.checkpoint.script, update.checkpoint.line} : Wait{};
    if (!wait || !update.hasCheckpoint || !recorded.sameSpot(*wait))
        return diverge(number, recorded, wait ? *wait : Wait{}, "");
    sf::Image image;
    const std::string hash = frameHash(game, image);
    ++s.checkpoints;
    writeShot(image, s.shotsDir, number);
    std::string why;
    if (!s.expectedDir.empty() && !matchesExpected(image, s.expectedDir, s.shotsDir, number, why))
        return diverge(number, recorded, *wait, why);
    if (s.compareFrames && hash != update.checkpoint.frame)
        diverge(number, recorded, *wait,
                " (the frame differs: recorded " + update.checkpoint.frame + ", now " + hash + ")");
}

bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    if (size > recording::kMaxFileBytes) {
        error = path + ": larger than " + std::to_string(recording::kMaxFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// A frame that no checkpoint reads needs no pixels at full speed: drawing it still runs (what drawing does to
// the scene happens all the same), but nothing is rasterised. A recording that does not say when its
// checkpoints' frames were drawn (version 1) has every frame drawn.
void markFramesRead() {
    ReplayState& s = state();
    if (s.rec.version < 2) return;
    s.framesRead.assign(s.rec.updates.size(), false);
    for (size_t j = 0; j < s.rec.updates.size(); ++j) {
        const recording::Update& update = s.rec.updates[j];
        if (!update.hasCheckpoint || update.checkpoint.drawnAgo < 0) continue;
        if (static_cast<size_t>(update.checkpoint.drawnAgo) <= j)
            s.framesRead[j - update.checkpoint.drawnAgo] = true;
    }
}

// The replay's saves and settings go to a folder of its own, dropped when it ends.
bool makeSandbox(std::string& error) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quillane-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error = "no temporary folder for the replay's saves";
        return false;
    }
    fs::create_directories(fs::path(pattern) / "SaveData", ec);
    fs::create_directories(fs::path(pattern) / "Config", ec);
    GamePath::sandbox = NHelper::s2ws(pattern + "/");
    for (const recording::CarriedFile& file : state().rec.files)
        if (!writeFileAtomically(pattern + "/" + file.path, file.text)) {
            error = "the replay's copy of " + file.path + " could not be written";
            return false;
        }
    return true;
}

} // namespace

bool startRecording(const std::string& file, const std::string& shotsDir, int width, int height,
                    std::string& error) {
    ReplayState& s = state();
    s = ReplayState{};
    s.path = file;
    std::error_code ec;
    if (!shotsDir.empty()) {
        s.shotsDir = shotsDir;
        fs::create_directories(s.shotsDir, ec);
    }
    if (fs::path(file).has_parent_path()) fs::create_directories(fs::path(file).parent_path(), ec);
    s.file = std::fopen((file + ".part").c_str(), "wb");
    if (!s.file) {
        error = file + ".part: cannot be written";
        return false;
    }
    recording::Header h;
    h.engine = "1.0.3";
    h.game = gameIdentity();
    h.seed = std::random_device{}();
    h.width = width;
    h.height = height;
    s.steadyStart = steadyMs();
    h.start = s.steadyStart;
    h.wallStart = s.wallStart = static_cast<int64_t>(std::time(nullptr));
    variables::seedRandom(h.seed);
    driveClock(h.start);
    std::string text = recording::headerText(h);
    for (const char* name : recording::kCarriedFiles) {
        std::string content, why;
        if (readFile(NHelper::ws2s(GamePath::readable(NHelper::s2ws(name))), content, why) &&
            content.size() <= recording::kMaxCarriedBytes / 2)
            text += recording::carriedFileText({name, content});
    }
    std::fwrite(text.data(), 1, text.size(), s.file);
    s.status = Status::recording;
    return true;
}

bool startReplay(const std::string& file, const std::string& shotsDir, const std::string& expectedDir,
                 bool maxSpeed, std::string& error) {
    ReplayState& s = state();
    s = ReplayState{};
    std::string text;
    if (!readFile(file, text, error)) return false;
    if (!recording::parse(text, s.rec, error)) {
        error = file + ": " + error;
        return false;
    }
    // A header alone (a recording cut short before its first frame) holds no play to hold the game to.
    if (s.rec.updates.empty()) {
        error = file + ": the recording holds no play (not one update)";
        return false;
    }
    s.gameChanged = s.rec.header.game != gameIdentity();
    if (s.gameChanged)
        NHelper::OutputDebugStringN(
            Severity::warning,
            L"[Replay] WARNING: the recording was made with other scripts or settings "
            L"(game %s, now %s): it may diverge \n",
            NHelper::s2ws(s.rec.header.game).c_str(), NHelper::s2ws(gameIdentity()).c_str());
    s.maxSpeed = maxSpeed;
    s.expectedDir = expectedDir;
    if (!shotsDir.empty()) {
        s.shotsDir = shotsDir;
        std::error_code ec;
        fs::create_directories(s.shotsDir, ec);
    }
    if (!makeSandbox(error)) return false;
    if (maxSpeed) platform::playSilently();
    variables::seedRandom(s.rec.header.seed);
    driveClock(s.rec.header.start);
    pointer::setEventsOnly(true);
    pointer::forget();
    s.lastRealMs = steadyMs();
    s.status = Status::replaying;
    if (maxSpeed) markFramesRead();
    return true;
}

Status status() {
    return state().status;
}

std::time_t wallClockNow() {
    // Recording and replay count the same way, from the engine clock, so a date falls in the same second.
    const ReplayState& s = state();
    if (s.status == Status::recording && s.wallStart >= 0)
        return static_cast<std::time_t>(s.wallStart + (platform::nowMs() - s.steadyStart) / 1000);
    if (s.status == Status::replaying && s.rec.header.wallStart >= 0)
        return static_cast<std::time_t>(s.rec.header.wallStart +
                                        (platform::nowMs() - s.rec.header.start) / 1000);
    return std::time(nullptr);
}

bool replaying() {
    return state().status == Status::replaying;
}

const std::string& message() {
    return state().message;
}

int checkpointsPassed() {
    return state().checkpoints;
}

void beginUpdate() {
    ReplayState& s = state();
    if (s.status == Status::recording || s.status == Status::replaying) ++s.updates;
    if (s.status == Status::recording) {
        const int64_t now = std::max(s.now, s.steadyStart + (steadyMs() - s.steadyStart));
        // Updates without events share a line; the last update's events close it.
        if (s.file && s.pendingSteps.empty() && s.pendingLines.empty() && s.now == s.steadyStart)
            s.pendingLines = "renderer " + currentRenderer() + "\n"; // known once the window is
        if (!s.pendingLines.empty() || s.pendingSteps.size() >= recording::kStepsPerLine) flushRecording();
        s.pendingSteps.push_back(now - s.now);
        s.now = now;
    } else if (s.status == Status::replaying) {
        s.events.clear();
        if (s.next >= s.rec.updates.size()) {
            s.status = Status::finished;
            return;
        }
        if (s.next == 0) checkRenderer();
        const recording::Update& update = s.rec.updates[s.next++];
        s.now += update.step;
        s.events = update.events;
        s.lastRealMs = steadyMs();
    }
}

namespace {
// Older recordings took each checkpoint as its wait began.
void checkpointOnBegin(Game& game, const Wait& wait, bool newWait) {
    if (state().next > 0) checkpointReplay(game, newWait ? &wait : nullptr);
}

// Each checkpoint is taken as its wait is left: the frame in the texture was drawn in this update or
// before it, before reading went on, so it shows the page as the player last saw it. The last update of
// the recording also holds the wait still shown when the play ended.
void checkpointOnLeave(Game& game, const Wait& left, const Wait& now) {
    ReplayState& s = state();
    if (s.next == 0) return;
    const bool last = s.next == s.rec.updates.size();
    if (left.line >= 0)
        checkpointReplay(game, &left);
    else if (last && now.line >= 0)
        checkpointReplay(game, &now);
    else
        checkpointReplay(game, nullptr);
}
} // namespace

void endUpdate(Game& game) {
    ReplayState& s = state();
    if (s.status != Status::recording && s.status != Status::replaying) return;
    const Wait wait = currentWait(game);
    // Older recordings knew a wait by its script and line only (consecutive lines of a helper were one).
    const bool older = s.status == Status::replaying && s.rec.version < recording::kCheckpointOnLeave;
    const bool same = older ? wait.sameSpot(s.lastWait) : wait == s.lastWait;
    const bool newWait = wait.line >= 0 && !same;
    const Wait left = s.lastWait.line >= 0 && !same ? s.lastWait : Wait{};
    s.lastWait = wait;
    if (s.status == Status::recording) {
        if (left.line >= 0) checkpointRecording(game, left);
    } else if (s.rec.version >= recording::kCheckpointOnLeave) {
        checkpointOnLeave(game, left, wait);
    } else {
        checkpointOnBegin(game, wait, newWait);
    }
}

void noteEvent(const sf::Event& event) {
    ReplayState& s = state();
    std::string text;
    if (s.status != Status::recording || !recording::eventToText(event, text)) return;
    s.pendingLines += "e " + text + "\n";
}

const std::vector<sf::Event>& recordedEvents() {
    return state().events;
}

void noteDrawn() {
    ReplayState& s = state();
    if (s.updates > 0) s.lastDrawn = s.updates - 1;
}

bool frameRead() {
    const ReplayState& s = state();
    if (s.status != Status::replaying || s.framesRead.empty() || s.updates < 1) return true;
    const auto update = static_cast<size_t>(s.updates - 1);
    return update >= s.framesRead.size() || s.framesRead[update];
}

bool presentFrame() {
    ReplayState& s = state();
    if (s.status != Status::replaying || !s.maxSpeed) return true;
    const int64_t now = steadyMs();
    if (now - s.lastPresentMs < kPresentEveryMs) return false;
    s.lastPresentMs = now;
    return true;
}

int msUntilNextUpdate() {
    ReplayState& s = state();
    if (s.status != Status::replaying || s.maxSpeed || s.next >= s.rec.updates.size()) return 0;
    const int64_t due = s.lastRealMs + s.rec.updates[s.next].step - steadyMs();
    return static_cast<int>(std::clamp<int64_t>(due, 0, 1000));
}

void finish(Game* game) {
    ReplayState& s = state();
    // The page still shown when the play ends is a checkpoint too, unless the last update took one.
    if (s.file && s.status == Status::recording && game && s.lastWait.line >= 0 &&
        s.checkpointedUpdate != s.updates)
        checkpointRecording(*game, s.lastWait);
    if (s.file) {
        flushRecording();
        const bool ok = std::fflush(s.file) == 0 && fsync(fileno(s.file)) == 0;
        const int error = ok ? 0 : errno;
        std::fclose(s.file);
        s.file = nullptr;
        std::error_code ec;
        if (ok) fs::rename(s.path + ".part", s.path, ec);
        if (!ok || ec) {
            // A full disk or a folder gone read-only: the player hears the cause once, with the saves.
            writetrouble::report(s.path,
                                 L"the recording " + NHelper::s2ws(s.path) + L" could not be completed",
                                 ok ? ec.value() : error);
        }
        if (s.status == Status::recording) s.status = Status::finished;
    }
    platform::setClockForTesting(nullptr);
    pointer::setEventsOnly(false);
    if (!GamePath::sandbox.empty()) {
        std::error_code ec;
        fs::remove_all(NHelper::ws2s(GamePath::sandbox), ec);
        GamePath::sandbox.clear();
    }
}

std::string gameIdentity() {
    const fs::path root =
        NHelper::ws2s(GamePath::prefix).empty() ? fs::path(".") : fs::path(NHelper::ws2s(GamePath::prefix));
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* folder : {"Scripts", "Config"})
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().filename() != "Config.xml") files.push_back(it->path());
    if (fs::is_regular_file(root / "Scripts.qlpak", ec)) files.push_back(root / "Scripts.qlpak");
    std::sort(files.begin(), files.end());
    uint64_t hash = kHashStart;
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, root, ec).generic_string();
        hash = hashBytes(hash, name.data(), name.size() + 1);
        std::string text, error;
        if (readFile(file.string(), text, error)) hash = hashBytes(hash, text.data(), text.size());
    }
    return hexDigits(hash, 16);
}

} // namespace qle::play::replay

QL_EXPORT int startPlayRecording(const char* file, const char* shotsDir, int width, int height) {
    std::string error;
    const std::string path =
        file ? std::string(file)
             : qle::NHelper::ws2s(qle::GamePath::writable(qle::play::replay::kLastPlayFile));
    if (qle::play::replay::startRecording(path, shotsDir ? shotsDir : "", width, height, error)) return 1;
    std::fprintf(stderr, "qlplay: cannot record: %s\n", error.c_str());
    return 0;
}

QL_EXPORT int startPlayReplay(const char* file, const char* shotsDir, const char* expectedDir, int maxSpeed) {
    std::string error;
    if (file && qle::play::replay::startReplay(file, shotsDir ? shotsDir : "", expectedDir ? expectedDir : "",
                                               maxSpeed != 0, error))
        return 1;
    std::fprintf(stderr, "qlplay: cannot replay: %s\n", error.c_str());
    return 0;
}

QL_EXPORT int getReplayStatus() {
    return static_cast<int>(qle::play::replay::status());
}

QL_EXPORT int fillReplayMessage(char* buffer, int capacity) {
    const std::string& text = qle::play::replay::message();
    if (buffer && capacity > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

QL_EXPORT int replayMsUntilNextUpdate() {
    return qle::play::replay::msUntilNextUpdate();
}
