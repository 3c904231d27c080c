#pragma once
// Recording a play and replaying it (qlplay --record / --replay). A recording keeps every window event of
// every update with the engine clock's step before it, the random seed and a checkpoint at each wait; a
// replay drives the engine clock and the events from the file, so the same game plays the same frames, and
// compares each checkpoint. Both drive the engine clock, which then moves once per update only.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace sf {
class Event;
}

namespace qle {
class Game;
}

namespace qle::play::replay {

// Where a game that keeps its last play (GameSettings recordLastPlay="on") keeps it, in the player's data.
constexpr const wchar_t* kLastPlayFile = L"SaveData/last-play.qlrec";

enum class Status : int { off = 0, recording = 1, replaying = 2, finished = 3, diverged = 4, failed = 5 };

// Before the window is made: opens FILE (written as FILE.part and renamed into place when the play ends),
// seeds the random generator and drives the clock. False with a reason.
// width x height: the game's window size, kept in the header.
// shotsDir: where each wait's frame is written as wait-NNNN.png (empty: none), the shots a replay's
// --expect-shots can be held against.
bool startRecording(const std::string& file, const std::string& shotsDir, int width, int height,
                    std::string& error);
// Before the window is made: reads FILE, seeds the random generator as recorded and drives the clock.
// shotsDir: where each checkpoint's frame is written as wait-NNNN.png (empty: none). maxSpeed: no waiting
// between updates.
// expectedDir: where each wait's expected frame is (wait-NNNN.png, as --shots writes them; empty: none).
bool startReplay(const std::string& file, const std::string& shotsDir, const std::string& expectedDir,
                 bool maxSpeed, std::string& error);

Status status();
bool replaying();
// The wall clock for what a play shows of it (a save slot's date): in a replay the recorded play's, moved on
// with the engine clock, so the replay shows the same dates; otherwise the time now.
std::time_t wallClockNow();
// What ended the replay (a divergence or a bad file), empty otherwise.
const std::string& message();
int checkpointsPassed();

// The frame calls these around each update that handles input.
void beginUpdate();
void endUpdate(Game& game);
// Recording: one event as the update handled it.
void noteEvent(const sf::Event& event);
// Replaying: the update's recorded events (the window's own are not input then).
const std::vector<sf::Event>& recordedEvents();
// The frame drew into the render texture (a frame, a slot's screenshot): a checkpoint notes how many updates
// ago its frame was drawn.
void noteDrawn();
// False at full speed for a frame no checkpoint of the recording reads: it need not be rasterised.
bool frameRead();
// False for most frames of a replay at full speed (it shows about ten a second): the frame is drawn into the
// render texture but not put on the screen.
bool presentFrame();
// Replaying at the recorded speed: milliseconds until the next update is due.
int msUntilNextUpdate();
// The player closed the window during a replay, or the play ended: the recording is renamed into place.
// game: the recorded game, whose page still shown becomes the last checkpoint (null: none is taken, as when
// the display was lost).
void finish(Game* game = nullptr);

// The game's identity: a hash of its scripts and Config/ (Config.xml, which the game writes itself, aside).
std::string gameIdentity();

} // namespace qle::play::replay
