// TOrderedWork: the results are taken in the order the jobs came whatever order they are done
// in, never more than Ahead() jobs are out, and a failure of next, run or take ends the run with
// that failure, every thread joined and every job let go.
#include "core/base/threads/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vindrel {
namespace {

// A job; token is shared by every job of a run, so that its use count tells how many jobs and
// results are still held.
struct Job {
  int number;
  std::shared_ptr<int> token;
};

struct Result {
  std::string text;
  std::shared_ptr<int> token;
};

// Jobs done so far by number, for jobs that must wait for others.
class DoneJobs {
 public:
  void Add(int number) {
    {
      std::lock_guard lock(mutex_);
      done_.insert(number);
    }
    changed_.notify_all();
  }
  void WaitFor(int number) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_.count(number) != 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> done_;
};

// The first jobs are done last to first: each of the first Threads() jobs waits until the one
// after it is done, which a thread of its own can always do. Job i cannot be done before job
// i + 1, yet its result must be taken first.
TEST(OrderedWork, ResultsAreTakenInTheOrderTheJobsCame) {
  const int threads = static_cast<int>(TOrderedWork::Threads());
  const int jobs = 10 * static_cast<int>(TOrderedWork::Ahead()) + 3;
  const auto token = std::make_shared<int>(0);
  DoneJobs done;
  int given = 0;
  std::vector<std::string> taken;
  TOrderedWork::Run(
      [&]() -> std::optional<Job> {
        if (given == jobs) return std::nullopt;
        return Job{given++, token};
      },
      [&done, threads](Job& job) {
        if (job.number < threads - 1) done.WaitFor(job.number + 1);
        done.Add(job.number);
        std::string text = "r";
        text += std::to_string(job.number);
        return Result{std::move(text), job.token};
      },
      [&taken](Result result) { taken.push_back(result.text); });
  std::vector<std::string> expected;
  for (int i = 0; i < jobs; ++i) expected.push_back(std::string("r").append(std::to_string(i)));
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(token.use_count(), 1) << "jobs or results still held";
}

// Jobs given but whose results are not yet taken, counted at every call of next: below Ahead()
// there (the job next gives makes at most Ahead()).
TEST(OrderedWork, NeverMoreThanAheadJobsAreOut) {
  const std::size_t ahead = TOrderedWork::Ahead();
  const std::size_t jobs = 20 * ahead;
  std::size_t given = 0;
  std::size_t taken = 0;
  TOrderedWork::Run(
      [&]() -> std::optional<std::size_t> {
        EXPECT_LT(given - taken, ahead);
        if (given == jobs) return std::nullopt;
        return given++;
      },
      [](std::size_t& job) { return job; },
      [&](std::size_t result) {
        EXPECT_EQ(result, taken);
        ++taken;
      });
  EXPECT_EQ(taken, jobs);
}

TEST(OrderedWork, NoJobsRunsNothing) {
  int asked = 0;
  int ran = 0;
  int took = 0;
  TOrderedWork::Run(
      [&]() -> std::optional<int> {
        ++asked;
        return std::nullopt;
      },
      [&ran](int& job) {
        ++ran;
        return job;
      },
      [&took](int) { ++took; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(took, 0);
}

// kNextThenTake: next fails for job at, and then the take of the job before it fails too.
enum class FailingStep { kNext, kRun, kTake, kNextThenTake };

struct FailureCase {
  const char* name;
  FailingStep step;
  int at;     // the job whose step fails
  int taken;  // the results taken before the failure ends the run
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

struct Failure {
  int job;
};

// The jobs are many more than are out at a time, so that a failure late in the run meets work
// still going on on every thread.
constexpr int kJobs = 1000;

const FailureCase kFailureCases[] = {
    {"NextForTheFirstJob", FailingStep::kNext, 0, 0},
    {"NextForALaterJob", FailingStep::kNext, 500, 500},
    {"NextForALaterJobThenATakeBeforeIt", FailingStep::kNextThenTake, 500, 500},
    {"RunOfTheFirstJob", FailingStep::kRun, 0, 0},
    {"RunOfALaterJob", FailingStep::kRun, 500, 500},
    {"RunOfTheLastJob", FailingStep::kRun, kJobs - 1, kJobs - 1},
    {"TakeOfTheFirstJob", FailingStep::kTake, 0, 1},
    {"TakeOfALaterJob", FailingStep::kTake, 500, 501},
};

class OrderedWorkFailure : public ::testing::TestWithParam<FailureCase> {};

// The failure comes out of Run as it was thrown; the results taken are those of the first jobs
// in order: after a failing take none, after a failing next those of every job given before it
// (and a take failing then does not replace next's failure); no run is still at work once Run
// is left, and every job and result is let go.
TEST_P(OrderedWorkFailure, EndsTheRunWithThatFailure) {
  const FailureCase& c = GetParam();
  const auto token = std::make_shared<int>(0);
  int given = 0;
  int asked_after_failure = 0;
  bool failed = false;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::vector<int> taken;
  int took_after_failure = 0;
  try {
    TOrderedWork::Run(
        [&]() -> std::optional<Job> {
          if (failed) ++asked_after_failure;
          if (given == kJobs) return std::nullopt;
          if ((c.step == FailingStep::kNext || c.step == FailingStep::kNextThenTake) &&
              given == c.at) {
            failed = true;
            throw Failure{given};
          }
          return Job{given++, token};
        },
        [&](Job& job) {
          ++started;
          Result result{std::to_string(job.number), job.token};
          ++finished;
          if (c.step == FailingStep::kRun && job.number == c.at) throw Failure{job.number};
          return result;
        },
        [&](Result result) {
          if (failed) ++took_after_failure;
          taken.push_back(std::stoi(result.text));
          if (c.step == FailingStep::kTake && taken.back() == c.at) {
            failed = true;
            throw Failure{c.at};
          }
          if (c.step == FailingStep::kNextThenTake && taken.back() == c.at - 1) {
            throw Failure{taken.back()};
          }
        });
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.job, c.at);
  }
  EXPECT_EQ(started.load(), finished.load()) << "a run still at work";
  EXPECT_EQ(asked_after_failure, 0);
  if (c.step == FailingStep::kRun || c.step == FailingStep::kTake) {
    EXPECT_EQ(took_after_failure, 0);
  }
  EXPECT_EQ(static_cast<int>(taken.size()), c.taken);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<int>(i));
  EXPECT_EQ(token.use_count(), 1) << "jobs or results still held";
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderedWorkFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel
