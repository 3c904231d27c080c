#pragma once
// A writable home for every game. A game installed system-wide, on a read-only medium or unpacked where the
// player may not write cannot keep its saves beside its scripts; its player files then go to a per-user
// folder, $XDG_DATA_HOME/quillane/<title>-<hash of the game folder's path>/ (~/.local/share when the
// variable is unset), so two games never share one. A writable game folder behaves as it always did.
#include <string>

namespace qle::DataHome {

// Decides once where the player's files go and sets GamePath::dataPrefix. Says nothing: the log may not be
// open yet (its own file is one of these files).
void choose();
// True when the player's files go to the per-user folder.
bool redirected();
// The sentence that tells the player where their files go (empty when nothing was redirected); said once on
// the terminal and in debug.txt.
const std::string& announcement();

// What choose() decides, for a given game folder: whether it can be written and the per-user folder's name.
bool folderWritable(const std::string& gameFolder);
std::string userFolderFor(const std::string& absoluteGameFolder, const std::string& title);

} // namespace qle::DataHome
