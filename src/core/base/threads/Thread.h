#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace vindrel {

// One thread of ours, and the only way one is started: Start runs body on a new thread, and the
// destructor (or Join) waits for it to end. A thread the system will not start (no memory for its
// stack, the process's limit of threads reached) throws EOutOfThreads, so that the run ends with
// a line that says what ran out. body must not let a failure escape: a worker catches its own and
// hands them to the thread that waits for its results.
//
// Start, Join and the destructor are called by the thread that owns the TThread alone.
class TThread {
 public:
  TThread() = default;
  ~TThread() { Join(); }
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start(std::function<void()> body);
  bool Started() const { return thread_ != nullptr; }
  void Join();
  // In a child made with fork: the thread was the parent's and does not run here, so it can be
  // neither joined nor detached; it is forgotten, and Started is false after.
  void ForgetInForkedChild() noexcept;

  // The cores the machine offers, at least one.
  static std::size_t Cores();

 private:
  std::unique_ptr<std::thread> thread_;
};

}  // namespace vindrel
