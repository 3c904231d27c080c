/*
 * NSound plays one file through an audio object when a device exists, and in every case through a
 * SoundTimeline that runs the same course on the engine clock. loadSoundFromFile sets up both:
 * read finds the loose file or the package entry, and load fills the buffer or only the timeline's
 * length. Each frame, Update first drops the audio objects if the device was lost, then sets the
 * volume. Sound effects use master × sfx. Voices use a named variable or master × voice.
 * Background voices do the same but are muted while a matching voice plays.
 */
#include "entities/Sound.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/FileInputStream.hpp>

#include "entities/EntityRegistry.h"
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
// The part of path after folder, when path contains it.
void keepAfter(std::wstring& path, const std::wstring& folder) {
    // For example, path L"SFX/door.ogg" with folder L"SFX/" leaves L"door.ogg". The folder may sit
    // anywhere in the path, and everything before it is dropped too.
    const size_t at = folder.empty() ? std::wstring::npos : path.find(folder);
    if (at != std::wstring::npos) path = path.substr(at + folder.size());
}
} // namespace

NSound::NSound(Game& owner, const std::wstring& entityName, NType type)
    : NEntity(owner, type, entityName, -1) {}

NSound::~NSound() {
    stop(); // before the buffer goes
}

bool NSound::loadSoundFromFile(const std::wstring& path, bool loop) {
    // Set before anything can fail, so a failed or "none" load still makes hasSound true.
    m_loaded = true;
    stop();
    // The kept sound object is detached from the old buffer before that buffer is replaced.
    if (sound) sound->resetBuffer();
    // Checked at each load: with a device the audio objects are made or reused, and without one
    // both are dropped so only the timeline runs.
    if (soundIsOn()) {
        if (!sound) sound = std::make_shared<sf::Sound>();
        buffer = std::make_shared<sf::SoundBuffer>();
    } else {
        sound.reset(); // the device was lost since the last sound
        buffer.reset();
    }
    stream.reset();
    // playFilename keeps the name without the voice or SFX folder, while read still opens the full
    // path.
    playFilename = path;
    if (const NovelState* vars = game.SysVars()) {
        keepAfter(playFilename, vars->resourceFolders[5].first); // Voices/
        keepAfter(playFilename, vars->resourceFolders[4].first); // SFX/
    }
    // Everything was stopped above, so "none" leaves nothing playing and the timeline stopped.
    if (playFilename == L"none") return true;
    if (!read(path)) return false;
    setVolume(0); // the next Update sets the real volume
    if (sound) {
        // With a device the timeline's length comes from the decoded buffer. Without one, load has
        // already set it through m_silent.open.
        m_silent.setLength(buffer->getDuration().asMicroseconds());
        sound->setBuffer(*buffer);
        sound->setLoop(loop);
        sound->play();
    }
    // The timeline starts in both cases, so isPlaying has a course to follow without a device.
    m_silent.setLoop(loop);
    m_silent.play();
    return true;
}

bool NSound::read(const std::wstring& path) {
    const std::string file = NHelper::ws2s(GamePath::prefix + path);
    std::string why;
    // The loose file under the game path is tried first, then the package entry. If both fail, why
    // from the loose attempt sets the log level: a decode error logs as an error, while a file
    // found nowhere logs as info.
    if (isRegularFile(file)) {
        sf::FileInputStream loose;
        if (loose.open(file) && load(loose, why, NHelper::ws2s(path))) return true;
    }
    stream = std::make_shared<NStream>();
    if (!stream->open(path)) {
        if (!why.empty())
            NHelper::OutputDebugStringN(Severity::error,
                                        L"[loadSoundFromFile] ERROR. cannot play filepath:%s (%s) \n",
                                        path.c_str(), NHelper::s2ws(why).c_str());
        else
            NHelper::OutputDebugStringN(
                Severity::info, L"[loadSoundFromFile] NStream::open FAILED. filepath:%s \n", path.c_str());
        return false;
    }
    if (!load(*stream, why)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"[loadSoundFromFile] ERROR. loadFromStream FAILED. filepath:%s (%s) \n",
                                    path.c_str(), NHelper::s2ws(why).c_str());
        return false;
    }
    return true;
}

bool NSound::load(sf::InputStream& in, std::string& why, const std::string& file) {
    // With no audio object, only the timeline opens the stream, to learn the length. With one,
    // formats the audio library cannot read go through decodeToBuffer and the rest through
    // loadFromStream.
    if (!sound) {
        if (m_silent.open(in)) return true;
        why = m_silent.failure();
        return false;
    }
    if (!movie::audioLibraryFormat(in)) return movie::decodeToBuffer(in, *buffer, why, file);
    if (buffer->loadFromStream(in)) return true;
    why = "the audio library cannot read it";
    return false;
}

void NSound::setVolume(float v) {
    if (sound) sound->setVolume(v);
    m_silent.setVolume(v);
}

float NSound::getVolume() const {
    return m_silent.volume(); // the same as the audio object's
}

void NSound::stop() {
    if (sound) sound->stop();
    m_silent.stop();
}

bool NSound::audible() const {
    return sound && soundIsOn();
}

void NSound::followDevice() {
    // Acts only when an audio object exists and the device is gone. The timeline keeps running, so
    // isPlaying continues from the same point.
    if (!sound || soundIsOn()) return;
    sound->stop();
    sound.reset(); // before its buffer
    buffer.reset();
}

bool NSound::isPlaying() const {
    // A recorded or replayed play follows the sound's course on the engine clock, never the device's: the
    // device plays in real time, which a replay cannot repeat.
    return audible() && !platform::clockIsDriven() ? sound->getStatus() == sf::SoundSource::Playing
                                                   : m_silent.playing();
}

bool NSound::isLooping() const {
    return m_silent.loop();
}

bool NSound::variableVolume(const std::wstring& variable, float& volume) {
    const NovelState* vars = game.SysVars();
    if (variable.empty() || !vars) return false;
    const auto found = vars->variables.find(variable);
    if (found == vars->variables.end()) return false;
    // The whole string must be a number: "50" gives 50, "50%" stops after two characters and is
    // rejected, and "loud" throws and is rejected.
    try {
        size_t used = 0;
        const float v = std::stof(found->second, &used);
        if (used != found->second.size()) return false;
        volume = v;
        return true;
    } catch (...) {
        return false; // not a number: the system volumes decide
    }
}

float NSound::systemVolume(int32_t channelVolume) {
    const NovelState* vars = game.SysVars();
    // For example, master 80 with channel 50 gives 4000 / 100 = 40.
    return vars ? static_cast<float>(vars->sysMasterVolume * channelVolume) / 100.f : 0.f;
}

void NSound::Update() {
    followDevice();
    if (m_loaded) {
        const NovelState* vars = game.SysVars();
        if (isPlaying()) {
            // When fixedVolume is not -1, the volume is left as it was.
            if (fixedVolume == -1 && vars) setVolume(systemVolume(vars->sysSfxVolume));
        } else {
            // Only sound effects hide when they finish; the voice classes have no such branch.
            setHidden(true); // a finished sound effect counts as gone
        }
    }
    NEntity::Update();
}

void NVoice::Update() {
    followDevice();
    if (isPlaying()) {
        float v = 0;
        if (variableVolume(volumeVar, v))
            setVolume(v);
        else if (fixedVolume == -1 && game.SysVars())
            setVolume(systemVolume(game.SysVars()->sysVoiceVolume));
    }
    NEntity::Update();
}

void NBGVoice::Update() {
    followDevice();
    if (isPlaying()) {
        bool set = false;
        float v = 0;
        if (variableVolume(volumeVar, v)) {
            setVolume(v);
            set = true;
        }
        // Each playing voice whose name starts with the prefix mutes this one, and an empty prefix
        // matches every playing voice. The mute comes after the variable, so it wins.
        for (const EntityPtr& e : getEntitiesWithNType(game, NTYPE_VOICE, false)) {
            auto* voice = static_cast<NSound*>(e.get());
            if (!voice->isPlaying()) continue;
            if (tabooVoicePrefix.empty() ||
                e->getName().compare(0, tabooVoicePrefix.size(), tabooVoicePrefix) == 0) {
                setVolume(0); // a character speaks: muted for this frame
                set = true;
            }
        }
        // set stays false only when neither the variable nor a speaking voice applied. The fixed
        // volume is then used if there is one, else master × voice.
        if (!set && game.SysVars())
            setVolume(fixedVolume == -1 ? systemVolume(game.SysVars()->sysVoiceVolume)
                                        : static_cast<float>(fixedVolume));
    }
    NEntity::Update();
}

} // namespace qle
