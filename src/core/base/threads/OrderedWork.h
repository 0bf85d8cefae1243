#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/threads/Thread.h"

namespace vindrel {

// A long run of jobs worked on several threads at once, their results taken in the order the
// jobs came: the caller's thread asks next() for each job, run(job) works on it on one of a few
// threads started for the run (one more with each job, up to Threads()), and take(result) gets
// the results in order on the caller's thread again, while the jobs after it are still at work.
// At most Ahead(threads) jobs are out at a time, so what they hold stays bounded however long the
// run. next() and take() run on the caller's thread alone; run() must touch nothing another job
// or the caller changes meanwhile.
//
// A failure of next() ends the run once the jobs given before it are taken; that failure then
// goes on, also where one of those takes fails. A failure of take() ends the run at once: the
// jobs at work are waited for, the results not yet taken dropped, and the failure goes on.
// run() should not fail (its result can carry a failure); if it does, take() meets the failure
// in the job's place. A thread that cannot start (TThread::Start), or a working thread that fails
// itself (no memory for a result kept), ends the run with that failure as a failing take() does.
//
// Run is called on one thread, the caller's; it may be called from several threads at once, each
// with its own run.
class TOrderedWork {
 public:
  // Threads beside the caller's and `busy` other threads that keep a core busy for the whole run
  // (reading ahead, writing behind): one for each core left, at least one, at most seven. More
  // would take turns with those threads, which hold the run up when they fall behind.
  static std::size_t Threads(std::size_t busy = 0) {
    const auto cores = static_cast<std::int64_t>(TThread::Cores());
    const auto left = cores - 1 - static_cast<std::int64_t>(std::min<std::size_t>(busy, 8));
    return static_cast<std::size_t>(std::clamp<std::int64_t>(left, 1, 7));
  }
  // Jobs out at a time: two for every thread.
  static std::size_t Ahead(std::size_t threads = Threads()) { return 2 * threads; }
  // The threads worth starting for a run over items (lines, rows): none for fewer than
  // kThreadedItems, where the whole run takes about as long as starting them.
  static constexpr std::int64_t kThreadedItems = 4096;
  static std::size_t ThreadsFor(std::int64_t items, std::size_t busy = 0) {
    return items < kThreadedItems ? 0 : Threads(busy);
  }

  // Jobs for a run that a gauge follows: about kJobBytes of data each, and at most
  // JobItems(items) of the run's items each, so that a gauge moved per job moves in steps of well
  // under a percent.
  static constexpr std::size_t kJobBytes = std::size_t{1} << 20;
  static int JobItems(std::int64_t items) {
    constexpr std::int64_t kGaugeSteps = 256;
    return static_cast<int>(std::max<std::int64_t>(1, (items + kGaugeSteps - 1) / kGaugeSteps));
  }

  // most_threads: the most to start; with none, every job is worked on on the caller's thread, in
  // turn, with the same results and failures.
  template <class Next, class Work, class Take>
  static void Run(Next&& next, Work&& run, Take&& take, std::size_t most_threads = Threads());
};

template <class Next, class Work, class Take>
void TOrderedWork::Run(Next&& next, Work&& run, Take&& take, std::size_t most_threads) {
  using Job = typename std::invoke_result_t<Next&>::value_type;
  using Result = std::invoke_result_t<Work&, Job&>;
  if (most_threads == 0) {
    while (std::optional<Job> job = next()) take(run(*job));
    return;
  }
  struct Done {
    std::optional<Result> result;
    std::exception_ptr failure;
  };
  std::mutex mutex;
  std::condition_variable work_came;
  std::condition_variable work_done;
  std::deque<std::pair<std::size_t, Job>> waiting;  // numbered jobs no thread has taken yet
  std::map<std::size_t, Done> done;                 // results not yet taken, by job number
  bool stop = false;
  std::exception_ptr broken;  // a working thread's own failure

  const auto work_until_stopped = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      work_came.wait(lock, [&] { return stop || !waiting.empty(); });
      if (stop) return;
      auto [number, job] = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      Done outcome;
      try {
        outcome.result.emplace(run(job));
      } catch (...) {
        outcome.failure = std::current_exception();
      }
      lock.lock();
      done.emplace(number, std::move(outcome));
      work_done.notify_one();
    }
  };
  const auto work = [&] {
    try {
      work_until_stopped();
    } catch (...) {
      {
        const std::lock_guard lock(mutex);
        if (!broken) broken = std::current_exception();
      }
      work_done.notify_all();
    }
  };

  std::deque<TThread> threads;
  const auto stop_threads = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    work_came.notify_all();
    threads.clear();  // each joined
  };
  try {
    std::size_t given = 0;
    std::size_t taken = 0;
    bool more = true;
    std::exception_ptr next_failure;
    const std::size_t ahead = Ahead(most_threads);
    // The next job, or none at the end or where next fails (its failure kept for later).
    const auto ask = [&]() -> std::optional<Job> {
      try {
        return next();
      } catch (...) {
        next_failure = std::current_exception();
        return std::nullopt;
      }
    };
    for (;;) {
      while (more && given - taken < ahead) {
        std::optional<Job> job = ask();
        if (!job) {
          more = false;
          break;
        }
        {
          std::lock_guard lock(mutex);
          waiting.emplace_back(given++, std::move(*job));
        }
        work_came.notify_one();
        // Threads start as jobs come, so a short run starts only as many as it has jobs.
        if (threads.size() < most_threads) {
          threads.emplace_back();
          threads.back().Start(work);
        }
      }
      if (taken == given) {
        if (next_failure) std::rethrow_exception(next_failure);
        break;
      }
      Done outcome;
      {
        std::unique_lock lock(mutex);
        work_done.wait(lock, [&] { return done.count(taken) != 0 || broken; });
        auto found = done.find(taken);
        if (found == done.end()) std::rethrow_exception(broken);
        outcome = std::move(found->second);
        done.erase(found);
      }
      ++taken;
      try {
        if (outcome.failure) std::rethrow_exception(outcome.failure);
        take(std::move(*outcome.result));
      } catch (...) {
        if (next_failure) std::rethrow_exception(next_failure);
        throw;
      }
    }
  } catch (...) {
    stop_threads();
    throw;
  }
  stop_threads();
}

}  // namespace vindrel
