#pragma once
// File work that must not hold up the frame (encoding and writing a save slot's picture): one job at a time
// on a thread of its own. Whoever needs the job's files (the next save, a load, a delete, the slot display,
// shutting down) finishes it first.
#include <functional>

namespace qle::background {

// Waits for the previous job, then runs job on a new thread and returns at once.
void start(std::function<void()> job);
// True while a job runs.
bool pending();
// Waits until no job runs (returns at once when none does).
void finish();

} // namespace qle::background
