// TReadAhead, on a thread of its own and on the caller's: Next() gives make()'s jobs in order,
// then the end or make()'s failure once; make() is not called after either, runs at most `ahead`
// jobs before the one asked for, and a read ahead let go part-way lets every job made go.
#include "core/base/threads/ReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace vindrel {
namespace {

constexpr int kAhead = 3;

// A job; token is shared by every job of a run, so that its use count tells how many are held.
struct Job {
  int number;
  std::shared_ptr<int> token;
};

// What make() gives: jobs numbered from 0 up to `jobs`, then the end; or a failure in place of
// job fail_at.
struct RunCase {
  const char* label;
  int jobs;
  int fail_at;  // -1: none
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.label;
}

// The calls of make() a whole run makes: every job, then the one that gave the end or failed.
int CallsOf(const RunCase& c) {
  return (c.fail_at >= 0 ? c.fail_at : c.jobs) + 1;
}

// What the Next() calls of a run give (see Step): the jobs, the end or the failure, and then the
// end for a Next() after it.
std::vector<std::string> StepsOf(const RunCase& c) {
  std::vector<std::string> steps;
  const int given = c.fail_at >= 0 ? c.fail_at : c.jobs;
  for (int i = 0; i < given; ++i) steps.push_back(std::to_string(i));
  steps.push_back(c.fail_at >= 0 ? "failed at " + std::to_string(c.fail_at) : "end");
  steps.push_back("end");
  return steps;
}

// The calls make() had so far, counted as each begins and again as each returns or throws.
class Calls {
 public:
  void Add() {
    Change([this] { ++count_; });
  }
  void Returned() {
    Change([this] { ++returned_; });
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // The count once it is at least n, or after 10 s without (the count then shows the fault).
  int WaitFor(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= n; });
    return count_;
  }
  bool WaitForReturns(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return returned_ >= n; });
  }

 private:
  template <class Step>
  void Change(Step step) {
    {
      std::lock_guard lock(mutex_);
      step();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  int returned_ = 0;
};

// Tells calls when the make() call it stands in returns or throws.
struct CallEnd {
  Calls& calls;
  ~CallEnd() { calls.Returned(); }
};

std::function<std::optional<Job>()> MakerOf(const RunCase& c, Calls& calls,
                                            const std::shared_ptr<int>& token) {
  return [c, &calls, token, next = 0]() mutable -> std::optional<Job> {
    calls.Add();
    const CallEnd end{calls};
    if (next == c.fail_at) throw std::runtime_error("failed at " + std::to_string(next));
    if (next == c.jobs) return std::nullopt;
    return Job{next++, token};
  };
}

// One Next(): the job's number, "end", or the failure's text.
std::string Step(TReadAhead<Job>& read) {
  try {
    const std::optional<Job> job = read.Next();
    return job ? std::to_string(job->number) : "end";
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
}

class ReadAheadTest : public ::testing::TestWithParam<std::tuple<RunCase, bool>> {
 protected:
  const RunCase& run_ = std::get<0>(GetParam());
  const bool on_thread_ = std::get<1>(GetParam());
  const std::shared_ptr<int> token_ = std::make_shared<int>(0);
  Calls calls_;
};

TEST_P(ReadAheadTest, GivesTheJobsInOrderThenTheEndOrTheFailureOnce) {
  const std::vector<std::string> expected = StepsOf(run_);
  std::vector<std::string> steps;
  {
    TReadAhead<Job> read(MakerOf(run_, calls_, token_), kAhead, on_thread_);
    for (std::size_t i = 0; i < expected.size(); ++i) steps.push_back(Step(read));
    EXPECT_EQ(calls_.Count(), CallsOf(run_));
  }
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(token_.use_count(), 1);
}

// After each Next() the reading thread makes jobs until `ahead` wait, or the run is over; then
// the next Next() gives the first of them, also where the end or a failure came after them.
TEST_P(ReadAheadTest, MakesAtMostAheadJobsBeforeTheyAreAsked) {
  const std::vector<std::string> expected = StepsOf(run_);
  std::vector<std::string> steps;
  TReadAhead<Job> read(MakerOf(run_, calls_, token_), kAhead, on_thread_);
  for (int asked = 0; asked < static_cast<int>(expected.size()); ++asked) {
    // No thread before the first Next(); on the caller's thread, only the jobs asked for.
    const int made = std::min(asked + (on_thread_ && asked > 0 ? kAhead : 0), CallsOf(run_));
    EXPECT_EQ(calls_.WaitFor(made), made) << "after " << asked << " jobs asked for";
    // The end or the failure is made (and on its way in) before the jobs made ahead of it are
    // asked for: they still come first.
    if (on_thread_ && made == CallsOf(run_)) {
      EXPECT_TRUE(calls_.WaitForReturns(made));
    }
    steps.push_back(Step(read));
  }
  EXPECT_EQ(steps, expected);
}

// Let go after two jobs: no job is made after that, and none of those made is held.
TEST_P(ReadAheadTest, LetsTheJobsGoWhenDestroyedPartWay) {
  const std::vector<std::string> expected = StepsOf(run_);
  const int taken = std::min(2, static_cast<int>(expected.size()));
  std::vector<std::string> steps;
  {
    TReadAhead<Job> read(MakerOf(run_, calls_, token_), kAhead, on_thread_);
    for (int i = 0; i < taken; ++i) steps.push_back(Step(read));
  }
  EXPECT_EQ(steps, std::vector<std::string>(expected.begin(), expected.begin() + taken));
  EXPECT_LE(calls_.Count(), std::min(taken + (on_thread_ ? kAhead : 0), CallsOf(run_)));
  EXPECT_EQ(token_.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReadAheadTest,
                         ::testing::Combine(::testing::Values(RunCase{"NoJobs", 0, -1},
                                                              RunCase{"HundredJobs", 100, -1},
                                                              RunCase{"FailsAtFirstJob", 100, 0},
                                                              RunCase{"FailsAtJob50", 100, 50}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "_OnThread" : "_OnCaller");
                         });

}  // namespace
}  // namespace vindrel
