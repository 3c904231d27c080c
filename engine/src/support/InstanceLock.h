#pragma once
// One copy of a game per data folder. Two copies playing from one folder would overwrite each other's
// debug.txt and global data; the first copy holds a lock for as long as it runs, and a second one learns of
// it before it writes anything.
#include <string>

namespace qle::InstanceLock {

// Takes the first free copy number of the game's data folder (GamePath::writable("SaveData/")): 1 when no
// other copy runs. With allowSecond false and another copy running, takes nothing and returns 0. Copy N > 1
// logs to debug.N.txt. The locks are held until the process ends. A folder where no lock file can be made
// (nothing can be written there anyway) counts as free.
int claim(bool allowSecond);

// Runs change under the data folder's global-data lock, which every copy takes around reading, changing
// and writing global0.xml, so that two copies never lose each other's updates.
template <typename Change> bool withGlobalDataLock(Change&& change);

// The lock itself (the template above uses these); both are safe to call when the lock cannot be made.
int lockGlobalData();
void unlockGlobalData(int fd);

template <typename Change> bool withGlobalDataLock(Change&& change) {
    const int fd = lockGlobalData();
    const bool result = change();
    unlockGlobalData(fd);
    return result;
}

} // namespace qle::InstanceLock
