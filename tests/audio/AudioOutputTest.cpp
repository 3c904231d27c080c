// What the player hears, read back from OpenAL Soft's wave-file output: music at the system volumes, a fade
// to silence, music that ends by itself, sound effects, voices and a voice replayed from the backlog.
#include <SFML/Audio/Music.hpp>

#include "AudioFixture.h"
#include "entities/AudioOps.h"
#include "entities/Backlog.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "entities/Tween.h"
#include "platform/Clock.h"

using qltest::AudioFixture;

namespace {
qle::NMusic* music() {
    return static_cast<qle::NMusic*>(qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM).get());
}
} // namespace

TEST_F(AudioFixture, MusicFollowsTheSystemVolumeAndFadesToSilence) {
    makeAudioGame();
    listen();
    tone("BGM/tone.wav", 1.0);
    start(L"bgm tone.wav repeat\n");
    markDeviceOpened();
    main()->ReadScript(-1);
    ASSERT_NE(music(), nullptr);
    run(900);
    const double halfAt = sinceDeviceOpened();
    vars().sysBgmVolume = 50;
    run(900);
    const double fadeAt = sinceDeviceOpened();
    // What the fadeout command gives the music: a colour tween of its alpha (the volume) down to 0.
    qle::Tween fade(qle::TWEEN_COLOUR, 0, static_cast<double>(qle::platform::nowMs()), 300, true);
    fade.setInitVals({0, 0, 0, 50}, true);
    fade.setDestVals({0, 0, 0, 0});
    music()->addTween(fade);
    run(700);
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_FALSE(music()->getCurActiveState().playing);
    const qltest::WaveData w = heard();
    ASSERT_GT(w.seconds(), fadeAt + 0.5) << "the wave output is shorter than the test";
    const double full = w.rms(halfAt - 0.5, halfAt - 0.1);
    const double half = w.rms(fadeAt - 0.5, fadeAt - 0.1);
    EXPECT_GT(full, 0.1); // a 0.5 sine has an RMS of 0.35 at full volume
    EXPECT_NEAR(half / full, 0.5, 0.08);
    EXPECT_LT(w.rms(fadeAt + 0.45, fadeAt + 0.65), full * 0.01);
}

TEST_F(AudioFixture, MusicWithoutRepeatEndsAndStaysEnded) {
    makeAudioGame();
    listen();
    tone("BGM/short.wav", 0.4);
    start(L"bgm short.wav\n");
    markDeviceOpened();
    main()->ReadScript(-1);
    run(1500);
    // The music ended by itself: it is not started again (it would be heard again, and logged as reloaded).
    ASSERT_NE(music(), nullptr);
    EXPECT_FALSE(music()->getCurActiveState().playing);
    EXPECT_FALSE(music()->isPlaying());
    const qltest::WaveData w = heard();
    EXPECT_GT(w.rms(0.05, 0.3), 0.1);
    EXPECT_LT(w.rms(0.7, 1.4), 0.001);
    EXPECT_EQ(count(log(), "reloaded music file:short.wav"), 1u) << "started once, never restarted";
}

TEST_F(AudioFixture, SoundEffectsAndVoicesAreHeardAndVoicesReplay) {
    makeAudioGame();
    listen();
    tone("SFX/door.wav", 0.3, 660);
    tone("Voices/hello.wav", 0.3, 330);
    start(L"soundEffect door door.wav\nwait\nvoice hero hello.wav\n\"Hello there.\nwait\n");
    markDeviceOpened();
    main()->ReadScript(-1); // plays the effect, then waits
    run(600);
    const double voiceAt = sinceDeviceOpened();
    main()->setState(qle::PARSE_CONT);
    main()->ReadScript(-1); // the voice and its dialogue line
    run(600);
    ASSERT_TRUE(vars().entities.pBacklog);
    const auto& voices = vars().entities.pBacklog->voices;
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices.begin()->second, L"hello.wav") << "the voice belongs to the dialogue line after it";
    // The backlog's replay button plays its entry's file as this voice, outside the backlog.
    const double replayAt = sinceDeviceOpened();
    qle::playVoice(qle::currentGame(), L"_sysVoice_backlogReplay", voices.begin()->second, std::nullopt,
                   false);
    EXPECT_EQ(vars().recentVoiceName, L"_sysVoice_backlogReplay");
    EXPECT_EQ(voices.size(), 1u) << "a replay is not recorded again";
    run(600);
    // The voice-replay button plays the most recent replayed voice once more.
    const double againAt = sinceDeviceOpened();
    qle::replayRecentVoice(qle::currentGame());
    run(600);
    // Four sounds of 0.3 s with silence between them, each heard no earlier than it was asked for (within the
    // 50 ms windows the sounds are found in, and the moment the wave file starts against the device's
    // opening). When each starts shifts with the machine's load (a starved mixer once moved a replay by a
    // fifth of a second), so the sounds are counted rather than looked for in fixed windows.
    const auto sounds = heard().bursts();
    ASSERT_EQ(sounds.size(), 4u) << "the effect, the voice, its replay and the replay action's";
    const double asked[] = {0, voiceAt, replayAt, againAt};
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_GE(sounds[i].first, asked[i] - 0.15) << "sound " << i << " before it was asked for";
        EXPECT_GT(sounds[i].second - sounds[i].first, 0.15) << "sound " << i;
        EXPECT_LT(sounds[i].second - sounds[i].first, 0.5) << "sound " << i << " longer than its file";
    }
}
