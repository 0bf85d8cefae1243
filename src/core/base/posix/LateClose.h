#pragma once

#include <sys/types.h>

namespace vindrel::posix {

// The file a save has just replaced goes when its last descriptor closes, and that close frees
// all its blocks: for a script of 200 MB on ext4, 50-60 ms measured here, which the save need not
// wait for once its new file is in place and synced. CloseReplacedFile closes fd, the last
// descriptor of such a file of size bytes: a large one on a thread of its own, which takes the
// descriptors handed over one by one; a small one at once. WaitForLateCloses returns once every
// descriptor handed over so far is closed. A save waits for them before it begins, so that the
// room they free is there for it, and the process waits for them as it ends. A child made with
// fork closes at once the descriptors still waiting (its copies), and closes its own at once.
// Both may be called from several threads at once.
void CloseReplacedFile(int fd, off_t size);
void WaitForLateCloses();

}  // namespace vindrel::posix
