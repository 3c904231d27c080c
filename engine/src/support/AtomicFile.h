#pragma once
// Every file the engine writes goes through here: written to a temporary file beside the target, flushed,
// and renamed into place, so a crash or a full disk never leaves a half-written file behind.
#include <cstddef>
#include <string>

namespace qle {

// Creates missing parent folders. Returns false (and leaves any existing file untouched) on failure.
bool writeFileAtomically(const std::string& path, const std::string& content);

// The two-step form, for files that replace their targets as a group (a save slot's picture and document):
// each is written beside its target and flushed first, then all are renamed. A failed step leaves every
// target untouched.
// Writes content to a new temporary file beside path (parent folders created); tmp receives its name.
bool prepareFileAtomically(const std::string& path, const std::string& content, std::string& tmp);
// A free temporary name beside path that ends in suffix (for writers that pick the format by extension).
std::string temporaryPathFor(const std::string& path, const std::string& suffix);
// Flushes a file written by someone else to the disk.
bool syncFile(const std::string& path);
// Renames tmp onto path; on failure tmp is removed and path keeps its old content.
bool commitFile(const std::string& tmp, const std::string& path);

// The errno of this thread's last failed step above (ENOSPC: the disk is full), for the player's message.
int lastWriteError();
// Sets it, for a writer that wrote a file of its own (the slot's picture).
void noteWriteError(int error);

// Removes from folder the temporary files this writer made for a process that no longer runs (one killed
// while it saved) and returns how many. A running copy's files are kept; so are the older names without a
// process id unless untouched for an hour, and every file whose name the writer does not make.
size_t removeStaleTemporaryFiles(const std::string& folder);

// Tests on systems where no small file system can be mounted: while set, every write through this file
// fails as on a full disk (the temporary file is made, its first write fails with ENOSPC).
void simulateFullDiskForTesting(bool full);

} // namespace qle
