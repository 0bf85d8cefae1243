#pragma once

namespace vindrel {

// A large list puts hundreds of megabytes of small blocks on the heap, and every fresh 4 KiB
// page of it costs a page fault; in 2 MiB pages the kernel maps the same memory with 512 times
// fewer. glibc's allocator asks for them (glibc.malloc.hugetlb=1) only when told at start-up, so
// this starts the program once more, from its own file, with that tunable added to the
// environment. Returns only when that was not done: the tunable was already set (the restarted
// run, or the user's own choice), or the system does not offer it. Call it first thing in main,
// before anything else has started (no threads, no open windows).
void RestartWithHugePageHeap(char** argv);

}  // namespace vindrel
