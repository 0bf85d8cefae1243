// THeldSignals on several threads at once: the count of those alive stays right however they
// overlap, so that a signal once they are all gone ends the process as it would have.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "core/base/posix/PosixTemporaryFiles.h"
#include "support/ChildProcess.h"

namespace vindrel {
namespace {

TEST(HeldSignals, HeldOnManyThreadsAtOnceThenASignalEndsTheProcess) {
  EXPECT_EQ(test::InChild([] {
              alarm(60);  // a signal wrongly held ends the child by SIGALRM instead
              std::vector<std::thread> threads;
              for (int t = 0; t < 8; ++t) {
                threads.emplace_back([] {
                  for (int i = 0; i < 20000; ++i) {
                    const posix::THeldSignals held;
                  }
                });
              }
              for (std::thread& thread : threads) thread.join();
              raise(SIGTERM);
              return 0;
            }),
            128 + SIGTERM);
}

}  // namespace
}  // namespace vindrel
