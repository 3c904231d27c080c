/*
 * Plays background music through one of three players: the audio library's music, a decoder for
 * formats the library cannot read, or, without a sound device, only the timeline m_silent. The
 * timeline is kept in step with the active player and answers for it when nothing is heard or the
 * clock is driven. Settings are recorded per script line in m_BgmMap, and loadBgmStreamFromFile
 * opens a file for the newest state. Each frame, Update follows device loss, trims the history in
 * edit mode, retries a failed start no sooner than kRetryMs later, and applies the volume. Whether
 * files open from disk or through NStream is decided per Game by the first successful open.
 */
#include "entities/Music.h"

#include <algorithm>

#include <SFML/Audio/Music.hpp>
#include <SFML/System/FileInputStream.hpp>

#include "movie/DecodedSound.h"
#include "platform/Clock.h"
#include "resources/NStream.h"
#include "services/AudioCheck.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/FileRead.h"
#include "support/NHelper.h"

namespace qle {

namespace {
// How music files are opened, decided by the first successful open of the run (as the resource pool does).
enum LoadMethod { METHOD_UNSET, METHOD_FILE, METHOD_STREAM };
// Stored as a part of the Game, so the load method starts unset for each Game and is shared by all
// of its music entities.
struct LoadMethodPart {
    LoadMethod value = METHOD_UNSET;
};
LoadMethod& loadMethodOf(Game& game) {
    return game.part<LoadMethodPart>().value;
}

// After a failed start the music is not tried again for this long: with a file that cannot be read, or a
// sound device that stopped working, each try would reopen it every frame.
constexpr int64_t kRetryMs = 3000;

std::wstring bgmFolder(Game& game) {
    const NovelState* vars = game.SysVars();
    // Resource folder slot 3 gives the folder; without a novel state the folder is "BGM/".
    return vars ? vars->resourceFolders[3].first : L"BGM/";
}

std::string fullPath(Game& game, const std::wstring& file) {
    std::wstring path = GamePath::prefix + bgmFolder(game) + file;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return NHelper::ws2s(path);
}

// Used by reload to tell whether a state was loaded through its NStream or from the file on disk.
bool streamOpened(const BgmState& state) {
    return state.stream && !state.stream->name().empty();
}
} // namespace

NMusic::NMusic(Game& owner, const std::wstring& entityName, int32_t entityLayer)
    : NEntity(owner, NTYPE_BGM, entityName, entityLayer) {
    // Without sound at construction, m_pMusic stays null and every open goes to the timeline only.
    if (soundIsOn()) m_pMusic = std::make_shared<sf::Music>();
}

NMusic::~NMusic() {
    stopMusic(); // the stream thread reads from the state's NStream
}

// Before any state is recorded, this returns m_defaultState and logs a warning.
BgmState& NMusic::getCurActiveState() {
    if (m_BgmMap.empty()) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. (NMusic::getCurActiveState) m_BgmMap.empty() \n");
        return m_defaultState;
    }
    return *m_BgmMap.latest();
}

BgmState* NMusic::pushNewBgmState(int32_t line) {
    // In edit mode, a push at or before the last recorded line stops the music and erases the
    // recorded states from that line on.
    if (!inGameMode(game) && !m_BgmMap.empty() && m_BgmMap.lastLine() >= line) {
        stopMusic();
        m_BgmMap.eraseFrom(line);
    }
    // In play only the newest state is read: a loop that plays music again must not add one per pass.
    if (BgmState* newest = m_BgmMap.newestPlayEntry()) return newest;
    // A new state starts as a copy of the latest state, or of the map's default value when the map
    // is empty.
    const BgmState copy = m_BgmMap.empty() ? m_BgmMap.defaultValue() : *m_BgmMap.latest();
    return m_BgmMap.set(copy, true);
}

std::wstring NMusic::currentFile() {
    const BgmState* state = m_BgmMap.latest();
    return state && state->fileName ? *state->fileName : std::wstring();
}

bool NMusic::loadBgmStreamFromFile(const std::wstring& file) {
    BgmState& state = getCurActiveState();
    // Asking for the same file again does not reopen it; the music only resumes if it is not
    // already playing.
    if (state.fileName && *state.fileName == file) {
        if (!state.playing) playState(state);
        return true; // nothing is reloaded
    }
    stopMusic();
    const std::wstring path = bgmFolder(game) + file;
    auto stream = std::make_shared<NStream>();
    bool fromFile = false;
    // The file on disk is tried only when the method is not fixed to stream and a regular file
    // exists at the full path. Otherwise the file is opened through NStream by its folder-relative
    // path.
    const bool fromFileTried = loadMethodOf(game) != METHOD_STREAM && isRegularFile(fullPath(game, file));
    if (fromFileTried) fromFile = openFile(fullPath(game, file));
    if (!fromFile) {
        if (!stream->open(path)) {
            // The reason from the disk attempt is logged only when that attempt was made and gave
            // a reason.
            if (fromFileTried && !m_failure.empty())
                NHelper::OutputDebugStringN(
                    Severity::error,
                    L"\n[NMusic::loadBgmStreamFromFile] ERROR. cannot play filepath:%s (%s) \n", path.c_str(),
                    NHelper::s2ws(m_failure).c_str());
            else
                NHelper::OutputDebugStringN(
                    Severity::error,
                    L"\n[NMusic::loadBgmStreamFromFile] ERROR. NStream::open FAILED. filepath:%s \n",
                    path.c_str());
            return false;
        }
        if (!openStream(stream)) {
            NHelper::OutputDebugStringN(
                Severity::error,
                L"\n[NMusic::loadBgmStreamFromFile] ERROR. openFromStream FAILED. filepath:%s (%s) \n",
                path.c_str(), NHelper::s2ws(m_failure).c_str());
            return false;
        }
        // The first successful open fixes the method for the rest of this Game.
        if (loadMethodOf(game) == METHOD_UNSET) {
            NHelper::OutputDebugStringN(
                Severity::info, L"\n[NMusic::loadBgmStreamFromFile] LOAD METHOD SET: LOAD_FROM_STREAM \n\n");
            loadMethodOf(game) = METHOD_STREAM;
        }
    } else if (loadMethodOf(game) == METHOD_UNSET) {
        NHelper::OutputDebugStringN(
            Severity::info, L"\n[NMusic::loadBgmStreamFromFile] LOAD METHOD SET: LOAD_FROM_FILE \n\n");
        loadMethodOf(game) = METHOD_FILE;
    }
    // The state is updated only on success. Failed loads return before this point with the music
    // already stopped and the old file name still in the state.
    state.stream = stream; // unopened when the file was used
    state.fileName = std::make_shared<std::wstring>(file);
    // Clears the retry bookkeeping so that Update tries the new file at once.
    m_sawPlaying = false;
    m_retryAfter = 0;
    m_failedFile.clear();
    return true;
}

// Reopens the state's file the way it was loaded: through its stream when that was opened,
// otherwise from disk.
bool NMusic::reload(const BgmState& state) {
    const std::wstring file = state.fileName ? *state.fileName : std::wstring();
    if (streamOpened(state)) {
        const bool ok = openStream(state.stream);
        NHelper::OutputDebugStringN(ok ? Severity::info : Severity::error,
                                    ok ? L"reloaded music stream:%s \n"
                                       : L"ERROR. failed to reload music stream:%s \n",
                                    file.c_str());
        return ok;
    }
    const bool ok = isRegularFile(fullPath(game, file)) && openFile(fullPath(game, file));
    NHelper::OutputDebugStringN(
        ok ? Severity::info : Severity::error,
        ok ? L"reloaded music file:%s \n" : L"ERROR. failed to reload music file:%s \n", file.c_str());
    return ok;
}

// The file is opened as a stream first. Without a player, the timeline opens it to learn its
// length. A format the library does not read goes to the decoder, and any other file is opened by
// sf::Music from the path.
bool NMusic::openFile(const std::string& path) {
    m_failure.clear();
    auto file = std::make_shared<sf::FileInputStream>();
    if (!file->open(path)) {
        m_failure = "cannot be opened";
        return false;
    }
    if (!m_pMusic) {
        if (m_silent.open(*file)) return true;
        m_failure = m_silent.failure();
        return false;
    }
    if (!movie::audioLibraryFormat(*file)) return openDecoded(file, path);
    m_useDecoded = false;
    if (!m_pMusic->openFromFile(path)) return false;
    // The timeline takes the piece's length so that its offsets match the player's.
    m_silent.setLength(m_pMusic->getDuration().asMicroseconds());
    return true;
}

bool NMusic::openStream(const std::shared_ptr<NStream>& stream) {
    m_failure.clear();
    if (!m_pMusic) {
        if (m_silent.open(*stream)) return true;
        m_failure = m_silent.failure();
        return false;
    }
    if (!movie::audioLibraryFormat(*stream)) return openDecoded(stream);
    m_useDecoded = false;
    if (!m_pMusic->openFromStream(*stream)) return false;
    m_silent.setLength(m_pMusic->getDuration().asMicroseconds());
    return true;
}

// The decoder is created once and takes its loop and volume settings from the timeline, which
// holds them even while the decoder is unused.
bool NMusic::openDecoded(std::shared_ptr<sf::InputStream> stream, const std::string& file) {
    if (!m_decoded) m_decoded = std::make_shared<movie::DecodedMusic>();
    m_decoded->setLoop(m_silent.loop());
    m_decoded->setVolume(m_silent.volume());
    if (!m_decoded->open(std::move(stream), m_failure, file)) {
        m_useDecoded = false;
        return false;
    }
    m_useDecoded = true;
    m_silent.setLength(m_decoded->durationMicroseconds());
    return true;
}

// Returns the decoder when m_useDecoded is set, otherwise m_pMusic, which may be null.
sf::SoundStream* NMusic::player() const {
    if (m_useDecoded) return m_decoded.get();
    return m_pMusic.get();
}

// A pending start offset is applied after play and then cleared. For example, after startAt(42)
// the player and the timeline both seek to 42 seconds.
void NMusic::play() {
    if (sf::SoundStream* p = player()) p->play();
    m_silent.play();
    if (m_startAt <= 0) return;
    if (sf::SoundStream* p = player()) p->setPlayingOffset(sf::seconds(m_startAt));
    m_silent.seek(m_startAt);
    m_startAt = 0;
}

bool NMusic::audible() const {
    return m_pMusic && player() && soundIsOn();
}

// After the device is lost, both players are stopped and dropped. Only the constructor creates
// m_pMusic, so later opens go to the timeline alone.
void NMusic::followDevice() {
    if (!m_pMusic || soundIsOn()) return;
    m_pMusic->stop(); // its stream thread ends; the timeline goes on where the piece was
    m_pMusic.reset();
    if (m_decoded) m_decoded->stop();
    m_decoded.reset();
    m_useDecoded = false;
}

void NMusic::playState(BgmState&) {
    m_sawPlaying = false;
    play();
}

// A relative volume is scaled by the master volume: master 80 and v 50 give 40. The result is
// clamped to 0..100 and set on both players and the timeline.
void NMusic::setVolume(float v, bool absolute) {
    const NovelState* vars = game.SysVars();
    const float master = vars ? static_cast<float>(vars->sysMasterVolume) : 100.f;
    const float volume = std::clamp(absolute ? v : master * v / 100.f, 0.f, 100.f);
    if (m_pMusic) m_pMusic->setVolume(volume);
    if (m_decoded) m_decoded->setVolume(volume);
    m_silent.setVolume(volume);
}

float NMusic::getVolume() const {
    return m_silent.volume(); // the same as the player's
}

void NMusic::setLoop(bool loop) {
    if (m_pMusic) m_pMusic->setLoop(loop);
    if (m_decoded) m_decoded->setLoop(loop);
    m_silent.setLoop(loop);
}

bool NMusic::getLoop() const {
    return m_silent.loop();
}

// A recorded or replayed play follows the music's course on the engine clock, never the device's (see
// NSound::isPlaying).
bool NMusic::isPlaying() const {
    // The player's status is used only when the player is heard and the clock is not driven;
    // otherwise the timeline answers.
    return audible() && !platform::clockIsDriven() ? player()->getStatus() == sf::SoundSource::Playing
                                                   : m_silent.playing();
}

float NMusic::playingOffset() const {
    return audible() && !platform::clockIsDriven() ? player()->getPlayingOffset().asSeconds()
                                                   : static_cast<float>(m_silent.offsetSeconds());
}

void NMusic::startAt(float seconds) {
    // The offset is clamped to the piece's length, so 500 on a 180-second piece gives 180. If the
    // piece is playing, play runs again and seeks at once.
    m_startAt = std::clamp(seconds, 0.f, static_cast<float>(m_silent.lengthSeconds()));
    if (isPlaying()) play();
}

void NMusic::stopMusic() {
    if (m_pMusic) m_pMusic->stop();
    if (m_decoded) m_decoded->stop();
    m_silent.stop();
}

void NMusic::Update() {
    followDevice();
    NovelState* vars = game.SysVars();
    const bool inGame = inGameMode(game);
    // In edit mode the history is trimmed, and if the newest state now names a different file,
    // that file is reopened.
    if (!inGame && !m_BgmMap.empty()) {
        const std::wstring before = currentFile();
        m_BgmMap.trim();
        BgmState* now = m_BgmMap.latest();
        // The editor went back to a line that plays another piece.
        if (now && now->stream && now->fileName && !before.empty() && before != *now->fileName) reload(*now);
    }
    BgmState* state = m_BgmMap.latest();
    if (!state) {
        NHelper::OutputDebugStringN(Severity::error, L"[NMusic::Update] ERROR! m_BgmMap.size() < 1");
    } else {
        // m_sawPlaying tells a piece that ended by itself apart from a start that never took.
        if (isPlaying()) m_sawPlaying = true;
        if (state->playing && !isPlaying()) {
            if (m_sawPlaying && !getLoop()) {
                state->playing = false; // it ended by itself: it stays ended
                m_sawPlaying = false;
            } else if (platform::nowMs() >= m_retryAfter) {
                if (state->fileName && reload(*state)) play();
                if (!isPlaying()) {
                    m_retryAfter = platform::nowMs() + kRetryMs;
                    const std::wstring file = state->fileName ? *state->fileName : std::wstring();
                    if (m_failedFile != file)
                        NHelper::OutputDebugStringN(Severity::warning,
                                                    L"WARNING. (NMusic::Update) music:%s does not start (an "
                                                    L"unreadable file or a failing sound "
                                                    L"device); trying again every %i ms \n",
                                                    file.c_str(), static_cast<int>(kRetryMs));
                    m_failedFile = file;
                }
            }
        } else if (!state->playing || !state->stream) {
            stopMusic();
        }
        if (state->playing && state->fileName && vars) {
            // The volume is the state's own value or master times BGM volume over 100 (for
            // example, 80 times 50 over 100 gives 40). In edit mode, without play-during-edit and
            // without a volume of its own, the music is silenced.
            if (inGame || vars->playMusicDuringEdit || state->volume != -1)
                setVolume(state->volume == -1
                              ? static_cast<float>(vars->sysMasterVolume * vars->sysBgmVolume) / 100.f
                              : static_cast<float>(state->volume),
                          true);
            else
                setVolume(0, true);
        }
        // The entity is hidden once the music should not play and is not playing.
        if (!state->playing && !isPlaying()) setHidden(true);
    }
    NEntity::Update();
}

} // namespace qle
