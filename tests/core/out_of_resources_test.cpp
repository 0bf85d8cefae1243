// The batch command when the system runs out of threads or memory on the way: every thread start
// from the n-th on refused, or every allocation of our threads from the n-th on, for n = 1, 2, ...
// until a run gets through. Each run either writes the whole script and ends with 0, or ends
// with 1 and one line that says what ran out, the earlier output kept; never a crash, an abort or
// the system's "Resource temporarily unavailable". The list is long enough for every thread the
// run starts: its read-aheads, the expanding threads and the writer behind.
//
// The refusals come from this program's own pthread_create and operator new, which stand in
// front of the system's; a ThreadSanitizer build has its own there, so the tests skip.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "batch/BatchRun.h"
#include "support/TempDir.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VINDREL_SYSTEM_CALLS_TAKEN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VINDREL_SYSTEM_CALLS_TAKEN 1
#endif

namespace {

// Thread starts counted from 1 while armed; from refuse_from on, each is refused.
std::atomic<int> g_threads_started{0};
std::atomic<int> g_refuse_threads_from{0};  // 0: none refused
// Allocations on threads other than main_thread counted from 1; from fail_from on, each fails.
std::atomic<int> g_worker_allocations{0};
std::atomic<int> g_fail_allocations_from{0};  // 0: none fail
pthread_t g_main_thread;

#ifndef VINDREL_SYSTEM_CALLS_TAKEN
bool WorkerAllocationFails() {
  const int from = g_fail_allocations_from.load(std::memory_order_relaxed);
  if (from == 0 || pthread_equal(pthread_self(), g_main_thread)) return false;
  return g_worker_allocations.fetch_add(1, std::memory_order_relaxed) + 1 >= from;
}

void* Allocate(std::size_t size) {
  if (WorkerAllocationFails()) throw std::bad_alloc();
  if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
#endif

}  // namespace

#ifndef VINDREL_SYSTEM_CALLS_TAKEN
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const int from = g_refuse_threads_from.load();
  if (from != 0 && g_threads_started.fetch_add(1) + 1 >= from) return EAGAIN;
  return create(thread, attr, start, arg);
}

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
#endif

namespace vindrel {
namespace {

class OutOfResources : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VINDREL_SYSTEM_CALLS_TAKEN
    GTEST_SKIP() << "ThreadSanitizer takes pthread_create and operator new for itself";
#endif
    g_main_thread = pthread_self();
    // 20,000 rows of about 100 bytes: a list of 2 MB, read ahead in every pass.
    std::string list;
    for (int row = 0; row < 20000; ++row) {
      list += 'r';
      list += std::to_string(row);
      list += ';';
      list.append(90, static_cast<char>('a' + row % 26));
      list += ';';
      list += std::to_string(row * 7);
      list += "\r\n";
    }
    args_.list = dir_.Write("list.skv", list);
    args_.script_template = dir_.Write("mall.skt", "echo [00] [02]\r\nrem [01]\r\n");
    args_.output = dir_.File("skript.bat");
    ASSERT_EQ(Run(), (Outcome{0, ""}));
    whole_script_ = test::ReadFileBytes(args_.output);
  }

  struct Outcome {
    int status;
    std::string said;
    bool operator==(const Outcome&) const = default;
    friend void PrintTo(const Outcome& outcome, std::ostream* os) {
      *os << "exit " << outcome.status << ", said \"" << outcome.said << "\"";
    }
  };

  Outcome Run() {
    dir_.Write("skript.bat", kEarlier);
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = open_memstream(&err_text, &err_size);
    const int status = RunBatchCommand(args_, stdout, err, false);
    std::fclose(err);
    Outcome outcome{status, std::string(err_text, err_size)};
    std::free(err_text);
    return outcome;
  }

  // Runs with the n-th and later of something refused (arm(n)), for n = 1, 2, ... until a run
  // gets through without reaching its n (reached() false), checking each run; gives the number
  // of runs that failed.
  template <class Arm, class Reached>
  int Walk(const Arm& arm, const Reached& reached, const std::string& message) {
    int failed = 0;
    for (int n = 1;; n += n < 16 ? 1 : n / 4) {
      SCOPED_TRACE(n);
      arm(n);
      const Outcome outcome = Run();
      const bool was_reached = reached();
      arm(0);
      if (outcome.status == 0) {
        EXPECT_EQ(outcome.said, "");
        EXPECT_TRUE(test::ReadFileBytes(args_.output) == whole_script_) << "the scripts differ";
        if (!was_reached) return failed;
      } else {
        ++failed;
        EXPECT_EQ(outcome, (Outcome{1, "vindrel-batch: " + message + ".\n"}));
        EXPECT_EQ(test::ReadFileBytes(args_.output), kEarlier);
      }
      if (n > 1000000) {
        ADD_FAILURE() << "no run got through";
        return failed;
      }
    }
  }

  static constexpr const char* kEarlier = "the earlier script\r\n";
  test::TempDir dir_;
  TBatchArguments args_;
  std::string whole_script_;
};

TEST_F(OutOfResources, NoThreadToStartEndsTheRunWithALine) {
  const int failed = Walk(
      [](int n) {
        g_threads_started = 0;
        g_refuse_threads_from = n;
      },
      [] { return g_threads_started >= g_refuse_threads_from; }, "Out of threads");
  EXPECT_GT(failed, 0);
}

TEST_F(OutOfResources, NoMemoryOnAThreadOfOursEndsTheRunWithALine) {
  const int failed = Walk(
      [](int n) {
        g_worker_allocations = 0;
        g_fail_allocations_from = n;
      },
      [] { return g_worker_allocations >= g_fail_allocations_from; }, "Out of memory");
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace vindrel
