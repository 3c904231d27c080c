#pragma once
// Typed operations on sound and movie entities. The audio commands turn their tokens into these calls;
// buttons (touch and click sounds, voice replays) and save loading call them without building a line.
#include <cstdint>
#include <optional>
#include <string>

#include "entities/Entity.h"
#include "services/NovelState.h"

namespace qle {

class Game;

// Plays file (relative to the SFX folder) on the sound effect called name, re-using that entity or
// creating it on layer 0. Game mode only. False, logged, when the name belongs to another type or the file
// cannot be loaded. Buttons play their sounds through this (entity name: button name + "_touchedSound" or
// "_clickedSound") at the sound-effect volume.
bool playSoundEffect(Game& game, const std::wstring& name, const std::wstring& file, bool repeat);
// Plays a voice (relative to the Voices folder; voices never loop). volumeVar, when given, names the
// variable that sets its volume. recordInBacklog: the next backlog line gets the file and its replay
// button; otherwise the entity becomes the most recent replayed voice (recentVoiceName). Game mode only.
bool playVoice(Game& game, const std::wstring& name, const std::wstring& file,
               const std::optional<std::wstring>& volumeVar, bool recordInBacklog);
// A looping background voice, muted while voices whose names start with tabooPrefix play (empty prefix:
// every voice). Game mode only.
bool playBgVoice(Game& game, const std::wstring& name, const std::wstring& file,
                 const std::optional<std::wstring>& volumeVar,
                 const std::optional<std::wstring>& tabooPrefix);
// The background music "sysBGM": plays file (relative to the BGM folder) from the main line on.
bool playMusic(Game& game, const std::wstring& file, bool repeat);
// The music's volume from the main line on (percent); false when there is no music.
bool setMusicVolume(Game& game, int32_t percent);
// The playing sound of the sound effect called name (game mode).
void setSoundEffectVolume(Game& game, const std::wstring& name, float percent);
// A new movie entity on layer, playing file from the Movies folder (width or height 0 or less: its own).
bool playMovie(Game& game, const std::wstring& name, const std::wstring& file, float x, float y,
               int32_t layer, float width, float height);

// Voice replay button action: the voice most recently replayed from the backlog, once more.
void replayRecentVoice(Game& game);
// Backlog voice replay button i: the voice of the i-th voiced paragraph on the backlog page, played as the
// voice "_sysVoice_backlogReplay" (not recorded in the backlog). Nothing when that entry has no voice.
void replayBacklogVoice(Game& game, int32_t backlogLine);
// True while a voice entity plays (auto reading holds for it).
bool voicePlaying(Game& game);
// Stops the stream of a music entity that is being removed (no-op for other entities).
void stopEntityMusic(NEntity& entity);
// Stops every music entity of the registry (before the whole scene is removed).
void stopMusicEntities(Scene& scene);

} // namespace qle
