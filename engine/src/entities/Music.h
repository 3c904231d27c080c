#pragma once
// The background music: one entity (named "sysBGM" by the music command) with one streamed player and a
// history of settings by script line, so the editor can move back to a line that played another piece.
#include <cstdint>
#include <memory>
#include <string>

#include <SFML/System/InputStream.hpp>

#include "entities/Entity.h"
#include "entities/SoundTimeline.h"

namespace sf {
class Music;
class SoundStream;
} // namespace sf

namespace qle {

namespace movie {
class DecodedMusic;
}

class NStream;

struct BgmState {
    std::shared_ptr<NStream> stream; // the source of the current file when it came from a package
    std::shared_ptr<std::wstring> fileName;
    bool playing = false; // the music should sound
    int32_t volume = -1;  // -1: the system volumes decide
};

class NMusic : public NEntity {
public:
    NMusic(Game& owner, const std::wstring& entityName, int32_t entityLayer);
    ~NMusic() override;

    void Update() override;
    void Draw(sf::RenderTarget&, int) override {}
    bool changesByItself() override { return false; } // nothing to see
    // Music has no image state: commands that expect one get none.
    sSprite* pushNewState(int) override { return nullptr; }

    // Records a copy of the current settings at line and returns it.
    BgmState* pushNewBgmState(int32_t line);
    // Opens file (relative to the BGM folder) for the current state; the same file again only resumes.
    bool loadBgmStreamFromFile(const std::wstring& file);
    BgmState& getCurActiveState();
    // Music volume v, or sysMasterVolume x v / 100 when absolute is false.
    void setVolume(float v, bool absolute);
    float getVolume() const;
    void setLoop(bool loop);
    bool getLoop() const;
    bool isPlaying() const;
    // Seconds into the piece (0 when stopped).
    float playingOffset() const;
    // The piece plays from seconds into it when it starts next (at once when it plays): a rolled-back page's
    // music goes on where it was.
    void startAt(float seconds);
    // Stops the stream (the entity is being removed, or a fade reached silence).
    void stopMusic();
    std::wstring currentFile();

    LineMap<BgmState> m_BgmMap;

private:
    bool reload(const BgmState& state);
    void playState(BgmState& state);
    // Opens the music file or stream for the player or, without a sound device, for the timeline.
    bool openFile(const std::string& path);
    bool openStream(const std::shared_ptr<NStream>& stream);
    // A file in a format the audio library does not read, streamed through the decoder plug-in.
    bool openDecoded(std::shared_ptr<sf::InputStream> stream,
                     const std::string& file = {}); // file: for the log
    // What plays the current file: the audio library's music or the decoded stream (null without a device).
    sf::SoundStream* player() const;
    void play();
    // The player is heard: it exists and the device was not lost.
    bool audible() const;
    // Drops the player once the device is lost; the timeline goes on.
    void followDevice();

    std::shared_ptr<sf::Music> m_pMusic;            // null without a sound device
    std::shared_ptr<movie::DecodedMusic> m_decoded; // made for the first file the audio library cannot open
    bool m_useDecoded = false;                      // the current file plays through m_decoded
    std::string m_failure;                          // why the last open failed
    SoundTimeline m_silent;                         // the music's course, heard or not
    bool m_sawPlaying = false; // the current file was heard playing, so a stop means it ended
    int64_t m_retryAfter = 0;  // steady ms before which a failed start is not retried
    std::wstring m_failedFile; // the file whose failure was logged (once)
    BgmState m_defaultState;   // the current state before any was recorded
    float m_startAt = 0;       // seconds into the piece where its next start begins
};

} // namespace qle
