#pragma once
// What libraries print (the graphics and audio library's error stream, FFmpeg's log, OpenAL) reaches
// debug.txt through here, from any thread, on a bounded path: a fixed-size buffer that the log worker
// empties on its own schedule, identical repeated messages counted rather than stored, and a cap on what
// library messages may add to debug.txt per minute.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qle {

// Records text a library printed; library names its source ("SFML", "FFmpeg"). One call is one message.
void logLibraryText(const char* library, std::string_view text);

namespace librarylog {

constexpr size_t kBufferBytes = 64 * 1024;     // waiting for the log worker
constexpr size_t kMessageBytes = 4096;         // one message; longer ones are cut
constexpr size_t kBytesPerMinute = 256 * 1024; // what library messages may add to debug.txt in a minute
constexpr int64_t kRepeatNoteEveryMs = 10000;  // a message repeated without end is counted this often

// Cheap: whether anything waits (a message, a note, a repeat count).
bool pending();
// For the log worker: appends what waits, as debug.txt text (valid UTF-8; invalid bytes become U+FFFD), to
// out. force: also a repeat count that would otherwise wait for its time (at close).
void takeInto(std::string& out, bool force);

// The log worker's: called (outside any lock of this file) when the buffer is half full, so it is emptied
// before the worker's next scheduled look.
void setWakeHook(void (*hook)());

// Resets every count and the per-minute window (tests); nowMs: the clock's reading used from then on, or
// a negative value for the steady clock.
void resetForTesting(int64_t (*clock)() = nullptr);

} // namespace librarylog

} // namespace qle
