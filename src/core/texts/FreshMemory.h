#pragma once

#include <cstddef>

namespace vindrel {

// Memory a process takes for the first time can be slow to come by: on a virtual machine whose
// host backs the guest's pages only once they are touched, zeroing fresh pages on one thread
// costs up to 1.5 s per GB (seen on the machines this is built and measured on), against 20 ms
// for pages in use lately. Called just before one thread makes room for bytes at once (an
// editor's buffer for a whole script, zeroed as it is made), this touches that much memory on
// several threads and lets it go again, so that the system has pages ready, which it hands out
// first. Changes nothing that can be read; where the system offers no such memory, nothing.
void ReadyFreshMemory(std::size_t bytes);

}  // namespace vindrel
