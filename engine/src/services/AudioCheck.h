#pragma once
// The start-up check of the audio output: without one the game plays silently, and the player is told once.
namespace qle {

// Asks for the audio device at start (see platform/AudioDevice.h) and tells the answer (checkAudioDevice).
void startAudioCheck();

// Waits for the answer (once per process; see platform/AudioDevice.h). When there is none, logs the
// WARNING "no audio device: sound is off" and says the same on standard error, once per process. What the
// sound libraries printed while the device was tried goes to debug.txt, not to the terminal.
void checkAudioDevice();

// Sound can be heard: there is a device and it was not lost. The first time a lost device is seen, logs the
// WARNING "no audio device: sound is off (the device was lost during play)" and says so on standard error.
// The first call waits for the device's answer and tells it as checkAudioDevice does.
// Audio entities ask before they make an audio object and while they play; cheap enough for every frame.
bool soundIsOn();

} // namespace qle
