#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "core/base/threads/Thread.h"

namespace vindrel {

// Jobs made ahead of their use on a thread of their own, for a run whose reading would
// otherwise hold up the thread that hands the jobs on (TOrderedWork's next). Next(), on the
// caller's thread, gives the jobs make() gives, in the same order, ending where make() gives
// none; make() runs on the reading thread, at most `ahead` jobs before the one asked for. A
// failure of make() is met by the Next() that would have given its job, after every job made
// before it; make() is not called again after a failure or the end. make() must touch nothing
// the caller touches meanwhile.
//
// The reading thread starts at the first Next(). Destruction, also before the end (a run that
// stopped at a failure of its own), waits for a make() under way and lets the jobs made go.
// With on_thread false, Next() calls make() itself, on the caller's thread, with the same
// results and failures (a short run, not worth a thread). Where the reading thread cannot start,
// Next() throws as TThread::Start does; where it fails itself (no memory for a job made), the
// Next() after the jobs made before meets that failure.
//
// Next() and the destructor are for one thread at a time, the one the jobs are for.
template <class Job>
class TReadAhead {
 public:
  TReadAhead(std::function<std::optional<Job>()> make, std::size_t ahead, bool on_thread)
      : make_(std::move(make)), ahead_(ahead < 1 ? 1 : ahead), on_thread_(on_thread) {}
  ~TReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.Join();
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  std::optional<Job> Next() {
    if (!on_thread_) return MakeHere();
    if (!thread_.Started()) thread_.Start([this] { MakeJobs(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !made_.empty() || over_; });
    if (made_.empty()) {
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return std::nullopt;
    }
    Job job = std::move(made_.front());
    made_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return job;
  }

 private:
  // The job made on the caller's thread; after the end or a failure, the end again.
  std::optional<Job> MakeHere() {
    if (over_) return std::nullopt;
    over_ = true;  // until make() gives a job
    std::optional<Job> job = make_();
    over_ = !job;
    return job;
  }

  void MakeJobs() {
    try {
      MakeJobsUntilEnd();
    } catch (...) {
      // No room for a job made: the caller meets it after the jobs made before it.
      {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        over_ = true;
      }
      changed_.notify_all();
    }
  }

  void MakeJobsUntilEnd() {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || made_.size() < ahead_; });
        if (stop_) return;
      }
      std::optional<Job> job;
      std::exception_ptr failure;
      try {
        job = make_();
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        if (job) {
          made_.push_back(std::move(*job));
        } else {
          failure_ = std::move(failure);  // the failure let go on the caller's thread alone
          over_ = true;
        }
      }
      changed_.notify_all();
      if (!job) return;
    }
  }

  std::function<std::optional<Job>()> make_;
  const std::size_t ahead_;
  const bool on_thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> made_;
  bool over_ = false;  // make() gave no job: the end, or a failure
  bool stop_ = false;
  std::exception_ptr failure_;
  TThread thread_;
};

}  // namespace vindrel
