#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// Begins the save of name on POSIX (see ISaveFile), choosing its road:
//
// - A new name: created at once (O_CREAT|O_EXCL, as a shell's ">" would, with the kernel's
//   protections), held with the exclusive lock and written directly; a failed or abandoned save
//   removes it if it is still the file it created.
// - /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: written at commit through a copy of
//   descriptor N, so a file opened for append stays appended to.
// - Any other target that is not a regular file (FIFO, terminal, device): written at commit as
//   the stream it is, never truncated or replaced.
// - A regular file that the new one can stand in for in everything but content (no link in the
//   name, one hard link, a folder the user may write, not another owner's file in a sticky
//   folder): the new content goes into an unnamed file in its folder, which at commit takes
//   owner, group, mode and every extended attribute (the ACL with them) and is renamed over it.
//   If anything cannot be carried over, or the folder runs out of room, the save goes in place.
// - Every other regular file, in place: the new content is collected elsewhere; at commit the
//   target is opened as ">" opens it, locked, room for the new length reserved, its old content
//   kept aside, the new written, the length set and the file synced; a failure puts the old
//   content back.
// An existing target is opened only at commit, where another holder's lock fails it (EAGAIN).
int BeginPosixSave(const TSteps& steps, const std::string& name, std::unique_ptr<ISaveFile>& save);

}  // namespace vindrel::posix
