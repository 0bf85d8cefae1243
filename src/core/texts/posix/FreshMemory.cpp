// Fresh memory made ready: anonymous pages mapped, touched a page at a time on several threads
// (in huge pages where the system offers them on request) and unmapped again.
#include "core/texts/FreshMemory.h"

#include <sys/mman.h>

#include <deque>

#include "core/base/threads/OrderedWork.h"
#include "core/base/threads/Thread.h"

namespace vindrel {

void ReadyFreshMemory(std::size_t bytes) {
  constexpr std::size_t kSmallest = std::size_t{64} << 20;  // below, zeroing on one thread is quick
  constexpr std::size_t kStretch = std::size_t{2} << 20;    // each thread's share, in turn
  constexpr std::size_t kPage = 4096;
  if (bytes < kSmallest) return;
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  char* const memory = static_cast<char*>(mapped);
#ifdef MADV_HUGEPAGE
  madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  const std::size_t threads = TOrderedWork::Threads();
  std::deque<TThread> touching;
  try {
    for (std::size_t t = 0; t < threads; ++t) {
      touching.emplace_back();
      touching.back().Start([=] {
        for (std::size_t at = t * kStretch; at < bytes; at += threads * kStretch) {
          const std::size_t end = at + kStretch < bytes ? at + kStretch : bytes;
          for (std::size_t page = at; page < end; page += kPage) memory[page] = 0;
        }
      });
    }
  } catch (...) {
    // Fewer threads than asked for: those started still do their share.
  }
  touching.clear();  // each joined
  munmap(mapped, bytes);
}

}  // namespace vindrel
