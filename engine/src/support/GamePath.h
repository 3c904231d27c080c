#pragma once
// The prefix of every game-file path ("" or "../" when the current directory contains "Dlls"), and where the
// player's own files go. Start-up decides both once; the resources and the log read them from here, so they
// need nothing above the support layer. Every layer reads it here.
#include <string>

namespace qle {

struct GamePath {
    static std::wstring prefix;
    // Where the files the engine writes for the player go (save slots, global data, settings written back,
    // debug.txt): the same as prefix, or an absolute per-user folder ending in '/' when the game folder
    // cannot be written (see DataHome.h).
    static std::wstring dataPrefix;
    // The log's file name inside dataPrefix: "debug.txt", or "debug.N.txt" for the N-th copy of a game
    // played twice at once.
    static std::wstring logName;
    // A replay's own folder (ending in '/'), or empty: while set, every player file but the log is written
    // there and read from there first (SaveData/ only from there), so replaying a play never touches the
    // player's saves or settings, and sees none of them that its recording did not carry.
    static std::wstring sandbox;

    // Sets prefix from the current directory, once.
    static void detectPrefix();
    // Where to write a player file given relative to the game folder ("SaveData/global0.xml").
    static std::wstring writable(const std::wstring& relative);
    // Where to read it: the per-user copy when there is one, otherwise the game folder's.
    static std::wstring readable(const std::wstring& relative);
};

} // namespace qle
