#pragma once
// Sound effects, voices and background voices: entities that play one sound file each. They draw nothing;
// their volume follows the system volumes every frame and travels in the alpha of their colour, so colour
// tweens fade them.
#include <cstdint>
#include <memory>
#include <string>

#include "entities/Entity.h"
#include "entities/SoundTimeline.h"

namespace sf {
class InputStream;
class Sound;
class SoundBuffer;
} // namespace sf

namespace qle {

class NStream;

class NSound : public NEntity {
public:
    NSound(Game& owner, const std::wstring& entityName, NType type = NTYPE_SFX);
    ~NSound() override;

    void Update() override;
    void Draw(sf::RenderTarget&, int) override {}
    bool changesByItself() override { return false; } // nothing to see

    // Stops what plays, loads path (resource folder and file; a file named "none" loads nothing) and plays
    // it, looping when asked. False, logged, when neither the file nor the package entry can be read.
    // Without a sound device it plays silently for its length (no audio object is made).
    bool loadSoundFromFile(const std::wstring& path, bool loop);
    // Something was loaded (or tried): the entity has a volume of its own.
    bool hasSound() const { return m_loaded; }
    void setVolume(float v);
    float getVolume() const;
    void stop();
    bool isPlaying() const;
    bool isLooping() const;

    int32_t fixedVolume = -1; // -1: the system volumes decide
    std::wstring playFilename;

protected:
    // The numeric value of the named variable, or false.
    bool variableVolume(const std::wstring& variable, float& volume);
    // sysMasterVolume x the channel's volume / 100.
    float systemVolume(int32_t channelVolume);
    // Drops the audio objects once the device is lost; the timeline goes on where the sound was.
    void followDevice();

private:
    // Reads the file (or, when it is not a loose file, the package entry) into the buffer or, silently,
    // the timeline; false, logged, when neither can be read.
    bool read(const std::wstring& path);
    // The audio library's formats into the buffer, others through the decoder plug-in; without a device
    // only the length, for the timeline. False with why.
    bool load(sf::InputStream& in, std::string& why, const std::string& file = {}); // file: for the log
    // The audio object is heard: it exists and the device was not lost.
    bool audible() const;

    std::shared_ptr<NStream> stream; // a package entry must outlive the buffer read from it
    std::shared_ptr<sf::SoundBuffer> buffer;
    std::shared_ptr<sf::Sound> sound; // null without a sound device
    SoundTimeline m_silent;           // the sound's course, heard or not
    bool m_loaded = false;
};

class NVoice : public NSound {
public:
    NVoice(Game& owner, const std::wstring& entityName) : NSound(owner, entityName, NTYPE_VOICE) {}
    void Update() override;
    void setVolumeVar(const std::wstring& variable) { volumeVar = variable; }
    const std::wstring& getVolumeVar() const { return volumeVar; }

protected:
    std::wstring volumeVar;
};

class NBGVoice : public NSound {
public:
    NBGVoice(Game& owner, const std::wstring& entityName) : NSound(owner, entityName, NTYPE_BGVOICE) {}
    void Update() override;
    void setVolumeVar(const std::wstring& variable) { volumeVar = variable; }
    const std::wstring& getVolumeVar() const { return volumeVar; }
    void setTabooVoicePrefix(const std::wstring& prefix) { tabooVoicePrefix = prefix; }
    const std::wstring& getTabooVoicePrefix() const { return tabooVoicePrefix; }

private:
    std::wstring volumeVar;
    std::wstring tabooVoicePrefix; // empty: every voice silences it
};

} // namespace qle
