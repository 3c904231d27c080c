// The audio commands and entities without listening (the null audio output): which entity a command makes
// or re-uses, the volumes it ends up with, and the failures that must stay quiet and cheap.
#include <SFML/Audio/Sound.hpp>

#include "host/Games.h"
#include "AudioFixture.h"
#include "entities/AudioOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "entities/Sound.h"
#include "play/AutoRead.h"

using qltest::AudioFixture;

namespace {
// Finds the music by its type rather than its name, since the cg line in the first test gives it
// the name sysBGM.
qle::NMusic* music() {
    return static_cast<qle::NMusic*>(qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM).get());
}
qle::NSound* sound(const std::wstring& name) {
    return static_cast<qle::NSound*>(qle::getEntityWithName(qle::currentGame(), name, false).get());
}
float volumeOf(const std::wstring& name) {
    return sound(name)->getVolume();
}
} // namespace

// Of the six lines, the two bgm lines of tone.wav and one volume line take effect; the loop word,
// the first volume line and the picture line do not change the state checked below.
TEST_F(AudioFixture, MusicKeepsOneEntityAndInPlayOneState) {
    makeAudioGame();
    tone("BGM/tone.wav", 2.0);
    tone("BGM/other.wav", 2.0, 220);
    start(L"bgm tone.wav repeat\nbgm tone.wav\nbgm other.wav loop\nvolume bgm 50%\nvolume bgm 50\n"
          L"cg sysBGM picture.png 0 0 1\n");
    main()->ReadScript(-1);
    ASSERT_NE(music(), nullptr);
    EXPECT_EQ(qle::getEntitiesWithNType(qle::currentGame(), qle::NTYPE_BGM, false).size(), 1u);
    EXPECT_EQ(music()->getName(), L"sysBGM");
    // In play only the newest state is read; the editor's states per line are kept in edit mode.
    EXPECT_EQ(music()->m_BgmMap.size(), 1u) << "two bgm lines and one valid volume line change one state";
    const qle::BgmState& state = music()->getCurActiveState();
    EXPECT_EQ(*state.fileName, L"tone.wav") << "the invalid repeat word leaves the music as it was";
    EXPECT_EQ(state.volume, 50);
    EXPECT_TRUE(state.playing);
    // About ten entity updates carry the state read from the script into the stream itself.
    run(100);
    EXPECT_TRUE(music()->isPlaying());
    EXPECT_FLOAT_EQ(music()->getVolume(), 50.f);
    EXPECT_EQ(music()->getCurActiveEntity(), nullptr) << "music has no image state to change";
    const std::string text = log();
    EXPECT_EQ(count(text, "INVALID PARAMETER:'loop'"), 1u);
    // A single load shows that the second bgm line of the same file, and the rejected other.wav
    // line, opened no file.
    EXPECT_EQ(count(text, "LOAD METHOD SET: LOAD_FROM_FILE"), 1u);
}

TEST_F(AudioFixture, SoundEffectsVoicesAndBackgroundVoicesTakeTheirVolumes) {
    makeAudioGame();
    tone("SFX/door.wav", 2.0);
    tone("Voices/crowd.wav", 2.0);
    tone("Voices/line.wav", 2.0);
    // The voice line reuses the effect's name door and is refused, as the log check at the end
    // shows; the none hero_ words of bgvoice make crowd loop and go silent while a voice whose
    // name begins with hero_ speaks.
    start(L"soundEffect door door.wav\nvoice door line.wav\nbgvoice crowd crowd.wav none hero_\n"
          L"voice mob_001 line.wav\n");
    // Worked volumes: master 80 and effects 50 give the door 80 × 50 / 100 = 40; voices at 25 give
    // 80 × 25 / 100 = 20, which the crowd and mob_001 both expect.
    vars().sysMasterVolume = 80;
    vars().sysSfxVolume = 50;
    vars().sysVoiceVolume = 25;
    main()->ReadScript(-1);
    run(50);
    ASSERT_NE(sound(L"door"), nullptr);
    EXPECT_EQ(sound(L"door")->getNType(), qle::NTYPE_SFX);
    EXPECT_EQ(sound(L"door")->getLayer(), 0);
    EXPECT_FLOAT_EQ(volumeOf(L"door"), 40.f);
    EXPECT_NE(vars().entities.find(L"door"), nullptr);
    EXPECT_TRUE(sound(L"crowd")->isLooping());
    EXPECT_FLOAT_EQ(volumeOf(L"crowd"), 20.f) << "a mob voice does not silence a hero_ background voice";
    EXPECT_FLOAT_EQ(volumeOf(L"mob_001"), 20.f);
    EXPECT_EQ(sound(L"door")->getColour().a, 40) << "the volume travels in the alpha";

    qle::playVoice(qle::currentGame(), L"hero_001", L"line.wav", std::wstring(L"heroVolume"), true);
    // The variable is set only after the voice starts, so the 70 read after run shows that the
    // entity updates read it, not only the voice's start.
    vars().variables[L"heroVolume"] = L"70";
    run(50);
    EXPECT_FLOAT_EQ(volumeOf(L"crowd"), 0.f) << "muted while a hero_ voice speaks";
    EXPECT_FLOAT_EQ(volumeOf(L"hero_001"), 70.f) << "the volume variable sets the voice's volume";
    sound(L"hero_001")->stop();
    run(50);
    EXPECT_FLOAT_EQ(volumeOf(L"crowd"), 20.f) << "back once the voice stops";

    // "none" stops the effect and loads nothing; the finished effect counts as gone.
    qle::playSoundEffect(qle::currentGame(), L"door", L"none", false);
    run(30);
    EXPECT_FALSE(sound(L"door")->isPlaying());
    EXPECT_TRUE(sound(L"door")->isHidden());
    const std::string text = log();
    EXPECT_NE(text.find("ERROR. name:door already exists but not a voice file"), std::string::npos) << text;
}

TEST_F(AudioFixture, EditModeMakesNoSoundsButMusic) {
    makeAudioGame();
    tone("SFX/door.wav", 1.0);
    tone("BGM/tone.wav", 1.0);
    // The false argument starts the script in edit mode, where only the music line makes an
    // entity, so it is the one named entity counted.
    start(L"soundEffect door door.wav\nvoice v door.wav\nbgvoice b door.wav\nbgm tone.wav\n", false);
    main()->ReadScript(-1);
    EXPECT_EQ(vars().entities.namedCount(), 1u);
    EXPECT_NE(music(), nullptr);
}

TEST_F(AudioFixture, MusicThatCannotStartIsRetriedRarelyAndLoggedOnce) {
    makeAudioGame();
    tone("BGM/tone.wav", 1.0);
    start(L"bgm tone.wav repeat\n");
    main()->ReadScript(-1);
    // The file goes after the read but before any update opens it, so each update of the next
    // second meets music that cannot start.
    qltest::fs::remove(m_dir / "BGM/tone.wav"); // gone before the first frame starts it
    run(1000);
    const std::string text = log();
    EXPECT_EQ(count(text, "failed to reload music file:tone.wav"), 1u) << "not a reopen every frame";
    EXPECT_EQ(count(text, "does not start"), 1u);
}

TEST_F(AudioFixture, AutoReadingWaitsForTheVoice) {
    makeAudioGame();
    tone("Voices/line.wav", 2.0);
    start(L"voice hero line.wav\nwait\nnext\n");
    // With no auto wait, only the speaking voice can hold the read back; the two calls in a row
    // show that the hold does not end by itself.
    vars().sysAutoWait = 0;
    readUntilStopped();
    ASSERT_EQ(main()->getState(), qle::PARSE_FIN);
    qle::play::applyAutoRead(qle::currentGame(), vars());
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN) << "the voice is still speaking";
    sound(L"hero")->stop();
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT);
}

TEST_F(AudioFixture, RemovingTheSceneStopsTheMusic) {
    makeAudioGame();
    tone("BGM/tone.wav", 2.0);
    start(L"bgm tone.wav repeat\n");
    main()->ReadScript(-1);
    run(50);
    // Holding the entity keeps the object alive after the registry drops it, so the test can see
    // its stream stop rather than just disappear.
    const qle::EntityPtr held =
        qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM); // as the editor's saved state would
    ASSERT_TRUE(static_cast<qle::NMusic*>(held.get())->isPlaying());
    qle::RemoveEntities(qle::currentGame());
    EXPECT_FALSE(static_cast<qle::NMusic*>(held.get())->isPlaying());

    // A faded-out music entity is buried after the frame, and its stream stops with it.
    start(L"bgm tone.wav repeat\n");
    main()->ReadScript(-1);
    run(50);
    const qle::EntityPtr again = qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM);
    // Hiding the entity stands for the end of a fade-out, which is what buryHiddenEntities looks
    // for.
    again->setHidden(true);
    qle::buryHiddenEntities(qle::currentGame());
    EXPECT_EQ(qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM), nullptr);
    EXPECT_FALSE(static_cast<qle::NMusic*>(again.get())->isPlaying());
}
