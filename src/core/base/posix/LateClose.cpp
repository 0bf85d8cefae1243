#include "core/base/posix/LateClose.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "core/base/threads/Thread.h"

namespace vindrel::posix {
namespace {

// Below this a close is quick (about 4 ms at 16 MiB): a thread would not be worth it.
constexpr off_t kLargeFile = off_t{16} << 20;

// The descriptors waiting to be closed and the thread that closes them, made at the first large
// file and never destroyed: at the process's end (atexit) the thread closes what waits and ends.
// A forked child has no such thread, and a condition variable the parent's thread waited on
// cannot even be destroyed there; the child closes its copies of what waits and then closes at
// once (see the fork handlers).
class TLateCloses {
 public:
  static TLateCloses& Instance() {
    static TLateCloses* const closes = Made();
    return *closes;
  }
  // Whether Instance was ever made: a process that never handed a descriptor over has no thread
  // to wait for.
  static bool WasMade() { return made_.load(std::memory_order_acquire); }

  // False when fd cannot be handed over (a forked child, no memory, no thread): the caller
  // closes it.
  bool Hand(int fd) {
    if (forked_) return false;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return false;  // the process is ending: its thread is gone
      try {
        if (!thread_.Started()) thread_.Start([this] { Run(); });
        pending_.push_back(fd);
      } catch (...) {
        return false;
      }
    }
    wake_.notify_one();
    return true;
  }

  void Wait() {
    if (forked_) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !closing_; });
  }

 private:
  static TLateCloses* Made() {
    auto* closes = new TLateCloses;
    pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                   [] { Instance().InChild(); });
    std::atexit([] { Instance().End(); });
    made_.store(true, std::memory_order_release);
    return closes;
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      const int fd = pending_.front();
      pending_.pop_front();
      closing_ = true;
      lock.unlock();
      close(fd);
      lock.lock();
      closing_ = false;
      if (pending_.empty()) idle_.notify_all();
    }
  }

  // At the process's end: what waits is closed before it goes on.
  void End() {
    if (forked_) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.Join();
  }

  // In a forked child, its one thread, with the lock taken before the fork: the copies of the
  // descriptors that wait are closed (the one being closed in the parent is left alone: its
  // number may already stand for another file), and the parent's thread, which does not run
  // here, is forgotten.
  void InChild() {
    forked_ = true;
    for (const int fd : pending_) close(fd);
    pending_.clear();
    closing_ = false;
    thread_.ForgetInForkedChild();
    mutex_.unlock();
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // for the thread: something waits, or the end
  std::condition_variable idle_;  // for Wait: nothing waits any more
  std::deque<int> pending_;
  bool closing_ = false;
  bool stopping_ = false;
  bool forked_ = false;
  TThread thread_;
  static inline std::atomic<bool> made_{false};
};

}  // namespace

void CloseReplacedFile(int fd, off_t size) {
  if (size < kLargeFile || !TLateCloses::Instance().Hand(fd)) close(fd);
}

void WaitForLateCloses() {
  if (TLateCloses::WasMade()) TLateCloses::Instance().Wait();
}

}  // namespace vindrel::posix
