/*
 * Plays sounds, voices, music and movies as entities of the scene. Sound effects, voices and
 * background voices are looked up by name through soundEntity, which re-uses an entity of the same
 * type or makes a new one. A new entity is inserted on layer 0 only after its file has loaded, so
 * a failed load leaves nothing behind. The music is the one entity of type NTYPE_BGM, named
 * "sysBGM" when made here, and it keeps a history of BgmState entries from the main line on. Both
 * replay functions end in playVoice.
 */
#include "entities/AudioOps.h"

#include <memory>

#include "entities/Backlog.h"
#include "entities/EntityRegistry.h"
#include "entities/MovieEntity.h"
#include "entities/Music.h"
#include "entities/Sound.h"
#include "services/Game.h"
#include "speech/SelfVoicing.h"
#include "support/NHelper.h"

namespace qle {

namespace {
// Returns a reference to a static empty string when there is no novel state, so the result
// outlives the call. playSoundEffect reads index 4 and the voice functions read index 5.
const std::wstring& folder(Game& game, size_t index) {
    static const std::wstring none;
    const NovelState* vars = game.SysVars();
    return vars ? vars->resourceFolders[index].first : none;
}

// The entity called name when it has type, a new one made by make when the name is free, or null (logged
// with message) when the name belongs to another type.
template <typename T, typename Make>
std::shared_ptr<T> soundEntity(Game& game, const std::wstring& name, NType type, const wchar_t* message,
                               Make make, bool& isNew) {
    const EntityPtr found = getEntityWithName(game, name, true);
    // isNew is set before make runs, so the caller knows to insert the entity itself once the file
    // has loaded.
    isNew = !found;
    // make only constructs the entity; registering it is left to the caller.
    if (!found) return make();
    if (found->getNType() != type) {
        NHelper::OutputDebugStringN(Severity::error, message, name.c_str());
        return nullptr;
    }
    // The cast holds because the type was checked against type just above, and each caller passes
    // the NType that matches T.
    return std::static_pointer_cast<T>(found);
}

// A loaded sound plays: it is not hidden, even when it finished before (and is not yet buried).
bool start(NSound& sound, const std::wstring& path, bool loop) {
    // When loading fails the entity keeps its hidden state and the caller returns false.
    if (!sound.loadSoundFromFile(path, loop)) return false;
    sound.setHidden(false);
    return true;
}
} // namespace

bool playSoundEffect(Game& game, const std::wstring& name, const std::wstring& file, bool repeat) {
    if (!inGameMode(game)) return false;
    bool isNew = false;
    auto sound = soundEntity<NSound>(
        game, name, NTYPE_SFX, L"ERROR. name:%s already exists but not a sfx file \n",
        [&] { return std::make_shared<NSound>(game, name); }, isNew);
    // The folder string is prefixed as it is, with no separator added between it and file.
    if (!sound || !start(*sound, folder(game, 4) + file, repeat)) return false;
    // A re-used entity stays on its own layer; only a new one goes onto layer 0.
    if (isNew) InsNovelEntity(game, sound, 0, name);
    return true;
}

bool playVoice(Game& game, const std::wstring& name, const std::wstring& file,
               const std::optional<std::wstring>& volumeVar, bool recordInBacklog) {
    if (!inGameMode(game)) return false;
    bool isNew = false;
    auto voice = soundEntity<NVoice>(
        game, name, NTYPE_VOICE, L"ERROR. name:%s already exists but not a voice file \n",
        [&] { return std::make_shared<NVoice>(game, name); }, isNew);
    if (!voice || !start(*voice, folder(game, 5) + file, false)) return false;
    speech::recordedVoiceStarted(recordInBacklog); // the actor's voice wins over self-voicing
    if (volumeVar) voice->setVolumeVar(*volumeVar);
    NovelState& vars = *game.SysVars();
    // With recordInBacklog, addVoice keys the file to the paragraph the backlog gets next;
    // otherwise the name is kept for replayRecentVoice.
    if (recordInBacklog) {
        if (NBacklog* backlog = backlogEntity(game)) backlog->addVoice(file);
    } else {
        vars.recentVoiceName = name;
    }
    if (isNew) InsNovelEntity(game, voice, 0, name);
    return true;
}

bool playBgVoice(Game& game, const std::wstring& name, const std::wstring& file,
                 const std::optional<std::wstring>& volumeVar,
                 const std::optional<std::wstring>& tabooPrefix) {
    if (!inGameMode(game)) return false;
    bool isNew = false;
    auto voice = soundEntity<NBGVoice>(
        game, name, NTYPE_BGVOICE, L"ERROR. name:%s already exists but not a bgVoice file \n",
        [&] { return std::make_shared<NBGVoice>(game, name); }, isNew);
    // Background voices are loaded with looping on, whatever the caller wants.
    if (!voice || !start(*voice, folder(game, 5) + file, true)) return false;
    if (isNew) InsNovelEntity(game, voice, 0, name);
    if (volumeVar) voice->setVolumeVar(*volumeVar);
    if (tabooPrefix) voice->setTabooVoicePrefix(*tabooPrefix);
    return true;
}

bool playMusic(Game& game, const std::wstring& file, bool repeat) {
    EntityPtr found = getEntityWithNType(game, NTYPE_BGM);
    const bool isNew = !found;
    auto music =
        isNew ? std::make_shared<NMusic>(game, L"sysBGM", 0) : std::static_pointer_cast<NMusic>(found);
    music->tweens.clear(); // a running fade of the music ends
    // A null state (nothing could be pushed at the main line) returns false before any file is
    // loaded, and a new entity is then not inserted.
    BgmState* state = music->pushNewBgmState(mainLine(game));
    if (!state) return false;
    if (!music->loadBgmStreamFromFile(file)) return false;
    // The state that gets marked as playing is the latest one in the map once the stream has
    // loaded.
    state = music->m_BgmMap.latest();
    const NovelState* vars = game.SysVars();
    music->setLoop(repeat);
    // Without a novel state the music plays at 100 percent.
    music->setVolume(vars ? static_cast<float>(vars->sysBgmVolume) : 100.f, true);
    state->playing = true;
    music->setHidden(false);
    if (isNew) InsNovelEntity(game, music, 0, L"sysBGM");
    return true;
}

bool setMusicVolume(Game& game, int32_t percent) {
    EntityPtr found = getEntityWithNType(game, NTYPE_BGM);
    if (!found) return false;
    // The volume goes into a new state from the main line on; the call still returns true when no
    // state could be pushed.
    if (BgmState* state = std::static_pointer_cast<NMusic>(found)->pushNewBgmState(mainLine(game)))
        state->volume = percent;
    return true;
}

void setSoundEffectVolume(Game& game, const std::wstring& name, float percent) {
    const EntityPtr found = getEntityWithName(game, name, true);
    // A missing name, another type or edit mode all return quietly, without a log line.
    if (!found || found->getNType() != NTYPE_SFX || !inGameMode(game)) return;
    static_cast<NSound*>(found.get())->setVolume(percent);
}

bool playMovie(Game& game, const std::wstring& name, const std::wstring& file, float x, float y,
               int32_t layer, float width, float height) {
    if (!inGameMode(game)) return false;
    // Unlike sounds, a movie is never re-used by name: each call builds and inserts a new entity.
    auto movie = std::make_shared<NMovie>(game, name, layer);
    if (!movie->load(file, x, y, width, height)) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. (ExecuteMovie) cannot play movie:%s name:%s \n",
                                    file.c_str(), name.c_str());
        return false;
    }
    return InsNovelEntity(game, movie, layer, name);
}

void replayRecentVoice(Game& game) {
    const NovelState* vars = game.SysVars();
    if (!vars || vars->recentVoiceName.empty()) return;
    // A copy, because playVoice below assigns recentVoiceName again.
    const std::wstring name = vars->recentVoiceName;
    const EntityPtr found = getEntityWithName(game, name, false);
    if (!found) return;
    if (found->getNType() != NTYPE_VOICE) {
        NHelper::OutputDebugStringN(
            Severity::error, L"ERROR. (execVoiceReplay) most recent voice file name:%s isn't a voice file \n",
            name.c_str());
        return;
    }
    // Replaying with recordInBacklog false adds no backlog entry and keeps this entity as the most
    // recent voice.
    const std::wstring file = static_cast<NSound*>(found.get())->playFilename;
    if (!file.empty()) playVoice(game, name, file, std::nullopt, false);
}

void replayBacklogVoice(Game& game, int32_t backlogLine) {
    const NovelState* vars = game.SysVars();
    if (!vars || !vars->entities.pBacklog) return;
    // getVoiceEntry gives an empty file for rows without a voice, so nothing is played for them.
    const std::wstring file = vars->entities.pBacklog->getVoiceEntry(backlogLine).second;
    // A fixed name makes successive backlog replays re-use one voice entity.
    if (!file.empty()) playVoice(game, L"_sysVoice_backlogReplay", file, std::nullopt, false);
}

bool voicePlaying(Game& game) {
    for (const EntityPtr& e : getEntitiesWithNType(game, NTYPE_VOICE, false))
        if (static_cast<NSound*>(e.get())->isPlaying()) return true;
    return false;
}

void stopEntityMusic(NEntity& entity) {
    if (entity.getNType() == NTYPE_BGM) static_cast<NMusic&>(entity).stopMusic();
}

void stopMusicEntities(Scene& scene) {
    // Null slots in a layer's list are skipped.
    for (auto& [layerNo, list] : scene.layers())
        for (const EntityPtr& e : list)
            if (e) stopEntityMusic(*e);
}

} // namespace qle
