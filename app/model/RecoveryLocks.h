// Which process holds a recovery copy: each instance holds a lock file per copy it writes, from
// the first write to the discard, so that instances sharing the recovery folder leave each
// other's live copies alone.
#pragma once

#include <filesystem>

#include "platform/foundation/Uuid.h"

namespace lumatel::Recovery {

enum class LockHolder { none, thisProcess, anotherProcess };

// Takes the copy's lock for this process unless it holds it already. A lock another instance
// holds stays with it; the write goes on all the same.
void holdLock(const Uuid& id, const std::filesystem::path& lockFile);
// Gives up this process's lock (its file goes), or removes a stale lock file nobody holds.
void releaseLock(const Uuid& id, const std::filesystem::path& lockFile);
// Gives up every lock this process holds (their files go).
void releaseAllLocks();
// A lock file whose process has ended counts as none.
LockHolder lockHolder(const Uuid& id, const std::filesystem::path& lockFile);

}  // namespace lumatel::Recovery
