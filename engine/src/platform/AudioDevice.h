#pragma once
// Whether the machine has an audio output. The graphics library's audio module does not fail quietly
// without one (its streams spin writing errors, and a stream is never asked for data), so the engine asks
// once, at start-up, and plays silently when there is none. The asking runs on a worker (the engine still
// awaits it at start: see services/AudioCheck.cpp); on a machine that shows no sign of an output (no sound
// card in /dev/snd, no sound server's socket, no OpenAL or ALSA setting) OpenAL is not asked at all: its
// probing of ALSA, PulseAudio and JACK costs 6.5-40 ms and maps 7.8 MB of their libraries that would stay
// for the whole play.
#include <string>

namespace qle::platform {

// Starts asking for the audio output on a worker thread (once; later calls, or calls after playSilently,
// do nothing), so that the answer is ready when the first sound needs it.
void startAudioDeviceProbe();

// The answer of the probe (started here when startAudioDeviceProbe was not called), waited for: opens the
// default audio output and closes it again; later calls return the first answer at no cost. The device is not
// tried again: on a machine without a sound card each try costs 15-75 ms the first time and the sound
// libraries write their errors on standard error every time. libraryText, when given, receives what the sound
// libraries wrote on standard error during that first try (it is kept off the terminal); empty on later
// calls.
bool audioDeviceAvailable(std::string* libraryText = nullptr);

// Before the first audioDeviceAvailable: the game plays as without a device (a replay at full speed, whose
// sounds would pile up faster than they can be heard).
void playSilently();
bool playingSilently();

// True once the device the audio library plays on was lost during play (unplugged, the sound server gone):
// OpenAL then reports it disconnected and every source stops. A query costs about 0.1 microsecond, so
// audio entities ask every frame; once lost it stays lost, as the device is not tried again.
bool audioDeviceLost();

} // namespace qle::platform
