#pragma once
// Self-voicing: with it on, the engine reads aloud each new line of text (the speaker's name first), each
// message box's question and the caption of the button the keyboard focus moves to, with espeak-ng through
// the engine's audio output at the voice volume. Off unless the game's settings or the player turn it on;
// while it is off nothing of it is loaded and nothing is logged.
//
// The synthesizer is the plug-in libQuillaneSpeech.so, loaded with the first thing to say. Without it,
// without its voice data or without a sound device, the first attempt logs why and the game goes on silent.
// All calls come from the frame's thread.
#include <chrono>
#include <string>

namespace qle::speech {

// The player's choice: key V, the selfVoicing command, the GameSettings attribute selfVoicing.
void setSelfVoicing(bool on);
bool selfVoicing();
// The voice for text without kana or kanji (GameSettings selfVoicingLanguage; "en" when not set).
void setDefaultLanguage(const std::string& language);

// A dialogue line as shown: the speaker (empty for narration or a continued paragraph) is said first. A
// new line cuts off whatever is being said; a line whose recorded voice started is left to the voice.
// language: the speaking character's (a valid language name); empty: chosen as for any text.
void speakLine(const std::wstring& speaker, const std::wstring& text, const std::string& language = "");
// A message box's question.
void speakMessage(const std::wstring& text);
// The caption of the button the focus moved to.
void speakFocusCaption(const std::wstring& caption);
// A recorded voice started: speaking stops. forNextLine: the voice belongs to the line that comes next
// (the voice command), which is then not read aloud; a replayed voice only cuts off.
void recordedVoiceStarted(bool forNextLine);

// The voice volume, 0-100 (master x voice volume / 100); called every frame, costs nothing unchanged.
void setSpeechVolume(float volume);
// Stops speaking and lets go of the audio output (closing the engine; tests before reading the output).
void stopSpeaking();

// Something is being synthesised or heard.
bool speaking();
// When the audio output took the first samples of the latest thing said; the epoch until then.
std::chrono::steady_clock::time_point speakingStartedAt();

} // namespace qle::speech
