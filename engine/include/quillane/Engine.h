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
QL_EXPORT void DestroyRenderWindow();
QL_EXPORT bool getGameOver();
QL_EXPORT void setGameOver();
QL_EXPORT bool isEngineFunctional();
QL_EXPORT const wchar_t* getDLLVersion();
QL_EXPORT int fillDLLVersion(wchar_t* buffer);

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
// With strict on, autoplay also collects the WARNINGs of an unknown command, a missing file and a missing
// bookmark as errors, with their script and line. Call after setAutoplay.
QL_EXPORT void setAutoplayStrict(bool strict);
