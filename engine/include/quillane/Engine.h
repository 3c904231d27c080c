#pragma once
// The flat C interface of libEngine.so, used by qlplay and by editors. Strings are null-terminated wide
// strings (UTF-32 on Linux) owned by the caller; strings returned by the engine stay owned by the engine.
#include <cstdint>

#include "quillane/Export.h"

// An X11 window id for the editor's parent window and the engine's child window; 0 means none.
using QlNativeWindow = unsigned long;
// Hosts pass a process instance handle on other platforms; on Linux it is null and ignored.
using QlInstance = void*;

// Lifecycle and version.
QL_EXPORT void SetupBugTrapExceptionHandler();
QL_EXPORT QlNativeWindow CreateRenderWindow(QlInstance instance, QlNativeWindow parent, int width, int height,
                                            const wchar_t* title, const wchar_t* initialScript,
                                            const wchar_t* scriptText, const wchar_t* usage,
                                            uint8_t windowMode);
QL_EXPORT void InitNovelSettings(QlInstance instance, QlNativeWindow parent, const wchar_t* title,
                                 const wchar_t* initialScript, const wchar_t* scriptText,
                                 const wchar_t* usage, uint8_t windowMode);
QL_EXPORT void UpdateRenderWindow();
// Between two UpdateRenderWindow calls: waits until the engine's window has an event to handle or the
// engine's next frame is due (it paces itself to about 71 frames a second), but at most maxMs. A host that
// waits here instead of sleeping a fixed short time lets an idle game use almost no processor time.
QL_EXPORT void waitRenderWindowEvents(int maxMs);
QL_EXPORT void DestroyRenderWindow();
QL_EXPORT bool getGameOver();
QL_EXPORT void setGameOver();
QL_EXPORT bool isEngineFunctional();
// For a launcher, before SetupBugTrapExceptionHandler: claims the game's data folder (the game folder, or the
// per-user folder when the game folder cannot be written) for this process. Returns 1 when no other copy
// plays this game; 0 when another does and allowSecond is 0; with allowSecond, this copy's number (2, 3...;
// it logs to debug.N.txt). Global data stays consistent either way: every copy merges its changes under a
// lock.
QL_EXPORT int claimGameData(uint8_t allowSecond);
// For a launcher: a logout, Ctrl+C or a service manager's stop (SIGHUP, SIGINT, SIGTERM) is to end the game
// as closing its window does. Installs handlers that only note the request; getStopRequested() then returns
// 1, and the host leaves its frame loop and calls DestroyRenderWindow, which keeps the player's data. An
// error box standing open closes by itself, and later ones go to standard error.
QL_EXPORT void installStopSignalHandlers();
QL_EXPORT uint8_t getStopRequested();
QL_EXPORT const wchar_t* getDLLVersion();
QL_EXPORT int fillDLLVersion(wchar_t* buffer);

// Editor controls (editor usage). Edit mode shows the scene as it stands at the edited line; gameplay mode
// runs the game from there on a copy of the state, and edit mode afterwards brings the scene back.
// setGameMode: 1 gameplay, 0 edit; the same mode again changes nothing. setNovelScriptText: line -1 reads
// on until the script stops; resetScript with the main script's own name and current line amends from that
// line, otherwise restarts the script.
QL_EXPORT void setGameMode(uint8_t mode);
QL_EXPORT void setNovelScriptText(const wchar_t* fileName, const wchar_t* scriptText, int line,
                                  uint8_t resetScript);
QL_EXPORT void reloadCommands();
QL_EXPORT void setEngineResolution(int width, int height);
QL_EXPORT void setRenderWindowProportion(float proportion);
QL_EXPORT void setTweenAnimationDisplay(uint8_t on);
QL_EXPORT void setPlayMusicDuringEdit(uint8_t on);
QL_EXPORT void setBoundingBoxDisplay(uint8_t on);
// AddCG: an image of Images/ follows the mouse in edit mode; the wheel scales it, a click places it, and
// getDLLInformation(..., withSelection 1) reports the placement.
QL_EXPORT void AddCG(const wchar_t* fileName);

// What getDLLInformation returns: the mouse in scene coordinates, the frame counts of the last second and
// the main parser's state.
struct QlInformation {
    int32_t mouseX, mouseY, updatesLastSecond, framesLastSecond, parserState;
};
// The placement report: state 0 = nothing to report, 2 = a report; kind 1 = the image is moving, 2 = placed
// (then width and height are the image's size and value its scale in percent; the report is cleared).
struct QlSelection {
    int32_t state, width, height, value, kind;
};
// The name buffer of getDLLInformation receives at most this many characters plus the terminator.
constexpr int kQlNameChars = 259;
QL_EXPORT QlInformation getDLLInformation(int32_t* outState, wchar_t* nameBuffer, QlSelection* selection,
                                          uint8_t withSelection);
QL_EXPORT void setEngineFullscreen();
QL_EXPORT bool getEngineFullscreen();
QL_EXPORT int getEngineWidth();
QL_EXPORT int getEngineHeight();
QL_EXPORT int getEngineColour();

// Particle preview for a particle tool: a small window of its own with one emitter, embedded in parent.
// Beside an editor's game window it leaves the game alone.
QL_EXPORT QlNativeWindow CreateRenderWindow_ParticleSys(QlInstance instance, QlNativeWindow parent, int width,
                                                        int height);
QL_EXPORT void UpdateRenderWindow_ParticleSys();
QL_EXPORT void DestroyRenderWindow_ParticleSys();
QL_EXPORT void SetParticleInfo(const wchar_t* image, int count, int reserved, int lifeMin, int lifeMax,
                               int centreX, int centreY, int spreadX, int spreadY, int extraX, int extraY);

// Logging: writes host text into the engine's debug.txt.
QL_EXPORT void OutputDebugStringN(const wchar_t* text);

// A modal message box for hosts that have none of their own (qlplay): an OK box on the display, or
// "[MSGBOX] text" on standard error when headless.
QL_EXPORT void ShowMessageBoxN(const wchar_t* text, const wchar_t* caption);

// Package tools.
QL_EXPORT const wchar_t* getKey();
QL_EXPORT int fillKey(wchar_t* buffer);
QL_EXPORT bool compressQLPAK(const wchar_t* path);

// Headless play for game authors (qlplay --autoplay). setAutoplay, before CreateRenderWindow, turns the
// auto read method on, makes the engine write shot-NNNN.png of the scene into shotsDir (empty: none) each
// time the script stops for the reader, and collects every ERROR reported to the player with its script
// and line. UpdateAutoplay, after each UpdateRenderWindow, is true once the main script has ended and
// nothing is left to wait for. fillAutoplayErrors copies the collected errors (one per line, cut to
// capacity) and returns how many there were.
QL_EXPORT void setAutoplay(const wchar_t* shotsDir);
QL_EXPORT bool UpdateAutoplay();
QL_EXPORT int getAutoplayShotCount();
QL_EXPORT int fillAutoplayErrors(wchar_t* buffer, int capacity);
// Choices: at a wait for a button choice autoplay writes a screenshot (when shotsDir is set) and clicks a
// choice button, the picks[k]-th in reading order (1-based) at the k-th choice met, the first once the
// picks run out. fillAutoplayChoices copies one line per choice taken ("choice 1 at story.txt:42: picked 2
// of 2 \"The festival\"") and returns how many there were.
QL_EXPORT void setAutoplayChoices(const int* picks, int count);
QL_EXPORT int fillAutoplayChoices(wchar_t* buffer, int capacity);

// Tools for game authors (qlplay --check, --commands, --autoplay --strict), run in the game's folder.
// QlReportLine receives one line of output at a time (owned by the engine, valid during the call).
using QlReportLine = void (*)(const wchar_t* line, void* user);
// Reads every script in Scripts/ (folder or package) with the game's command file, as the engine would run
// it, and reports each finding as "Scripts/<file>:<line>: error|warning: <message>" (jsonLines: one JSON
// object per line instead). Returns the number of errors, or -1 when the game has no Config/Config.xml.
QL_EXPORT int checkGameScripts(int jsonLines, QlReportLine report, void* user);
// Reports the game's command vocabulary after its renames, one "word<TAB>tokens[<TAB>prefix]" line per
// dispatched command in dispatch order; returns how many.
QL_EXPORT int listGameCommands(QlReportLine report, void* user);
// Reports which library decodes the game's music, sounds, voices and movies, one line per library that any
// file needs ("MP3 needs libmpg123 (libQuillaneSoundDecoder.so): BGM/theme.mp3, ..."); returns how many.
QL_EXPORT int listGameDecoders(QlReportLine report, void* user);
// With strict on, autoplay also collects the WARNINGs of an unknown command, a missing file and a missing
// bookmark as errors, with their script and line. Call after setAutoplay.
QL_EXPORT void setAutoplayStrict(bool strict);

// Recording and replaying a play (qlplay --record / --replay), called before CreateRenderWindow. A
// recording keeps every window event of every update, the random seed and a checkpoint at each wait in
// file (UTF-8 path), written as file.part and renamed when finishPlayRecording is called. A replay plays
// file's events with the engine clock as recorded. For both, shotsDir (may be empty) receives wait-NNNN.png
// at each checkpoint; width x height is the game's window size, kept in the recording; maxSpeed: updates
// follow each other without waiting. Both return 1, or 0 with the reason on standard error. file null: the
// player's data folder's SaveData/last-play.qlrec (call after claimGameData).
QL_EXPORT int startPlayRecording(const char* file, const char* shotsDir, int width, int height);
// expectedDir (may be empty): each wait's frame must match expectedDir/wait-NNNN.png within a tolerance (a
// pixel differs when a channel differs by more than 32; at most 0.1 % of the pixels may), else the replay
// diverges and wait-NNNN.diff.png is written into shotsDir (the temporary folder without one).
QL_EXPORT int startPlayReplay(const char* file, const char* shotsDir, const char* expectedDir, int maxSpeed);
// 0 none, 1 recording, 2 replaying, 3 finished (the replay played every update), 4 diverged, 5 failed.
QL_EXPORT int getReplayStatus();
// The divergence or failure as one line (UTF-8), cut to capacity; returns its full length.
QL_EXPORT int fillReplayMessage(char* buffer, int capacity);
// Replaying at the recorded speed: milliseconds until the next update is due (0 at full speed).
QL_EXPORT int replayMsUntilNextUpdate();
// Completes the recording file (or ends the replay's driven clock).
QL_EXPORT void finishPlayRecording();

// The starter game's media (qlplay --new): writes generated pictures into gameDir/Images/ and a tune and a
// chime into gameDir/BGM/ and gameDir/SFX/ (the folders must exist), drawn for a width x height window.
// Returns 1 when every file was written, 0 otherwise (or for a size outside 160x120 .. 8192x8192).
QL_EXPORT int writeStarterMedia(const wchar_t* gameDir, int width, int height);
