#pragma once
// Internals shared by the host exports.
#include "quillane/Engine.h"

namespace qle {

// Editor usage: a native child window of the editor's window, size width x height at (0, 0), with the
// render window created on it. False (logged) when the parent does not exist or no display is reachable.
bool CreateEditorWindow(QlNativeWindow parent, int width, int height);
// Releases the child window after the render window on it was destroyed.
void DestroyEditorWindow();

// Reads Settings/MsgboxScript and GameSettings/sysWaitInputIcon again (start-up and return to play mode).
void ReadGameplaySettings();

// Logs that an export ran before the novel state exists; true in that case.
bool WarnWithoutNovelState(const wchar_t* exportName);

} // namespace qle
