#pragma once
// Whether the next frame must be drawn. The engine draws and presents a frame only when the picture can have
// changed since the last one it presented: anything that may change what is seen (a script line run, a
// queued task, a window or input event, an entity that changes by itself) marks the scene changed, and the
// frame clears the mark once it has presented. QUILLANE_REDRAW=always draws every frame instead.
namespace qle::redraw {

enum class Mode { onChange, always };

// The mode from QUILLANE_REDRAW (read once; "always" forces a redraw every frame), unless a test set one.
Mode mode();
void setMode(Mode m);

// Something visible may have changed: the next frame draws.
void markChanged();
// True when a change is waiting to be drawn.
bool changePending();
// The frame presented the scene as it stands now.
void clearChange();

} // namespace qle::redraw
