// The window's heap in 2 MiB pages. A large list and its script put over a gigabyte on the heap
// in a few seconds, and every fresh 4 KiB page costs the system a page fault; in transparent
// huge pages the same memory takes 512 times fewer. The window is linked with jemalloc, which
// reads this setting when it starts: it asks the system for huge pages (madvise) on all memory it
// manages, its own bookkeeping included. One arena for every thread: the few threads that expand a
// script each take a block of it per job, and in one arena those blocks come from one pool of
// pages, used again and again, where an arena per thread would keep huge pages of its own for
// each. Large blocks come from that same arena too: by default jemalloc keeps blocks over 8 MiB in
// an arena of their own that hands freed pages back to the system at once, so an editor's table
// of line starts, grown step by step to tens of megabytes while a script goes in, took fresh
// pages at every step (a generate of a million rows took 0.35-0.56 s that way, 0.33-0.36 s
// without). Nothing is set in the environment, and the process is started only once.
extern "C" {
// jemalloc's compiled-in options; MALLOC_CONF in the environment still overrides them.
extern const char* const malloc_conf;
const char* const malloc_conf = "thp:always,metadata_thp:always,narenas:1,oversize_threshold:0";
}
