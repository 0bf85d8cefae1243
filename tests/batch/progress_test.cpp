// The progress line of vindrel-batch: shown on a terminal, never in a pipe or a file.
#include <gtest/gtest.h>

#include <string>

#include "support/BatchProcess.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

// Rows count from 0: List(2) is "0;x\r\n1;x\r\n".
std::string List(int rows) {
  std::string list;
  for (int i = 0; i < rows; ++i) list += std::to_string(i) + ";x\r\n";
  return list;
}

TEST(Progress, ATerminalSeesTheRowsGeneratedUpTo100AndThenAnErasedLine) {
  TempDir dir;
  dir.Write("l.skv", List(300));
  dir.Write("t.skt", "[00]\r\n");
  const BatchResult result = RunBatchOnTerminal({"l.skv", "t.skt", "-o", "s.bat"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  // The carriage return starts the line over, and ESC [K clears what a longer earlier text left
  // behind it. The percentage is padded to three places, hence the two blanks before 50.
  const std::size_t half = result.err.find("\rvindrel-batch: generating script  50%\x1b[K");
  const std::size_t done = result.err.find("\rvindrel-batch: generating script 100%\x1b[K");
  EXPECT_NE(half, std::string::npos) << result.err;
  EXPECT_NE(done, std::string::npos) << result.err;
  EXPECT_LT(half, done);
  // Nothing may follow the last erase, so the terminal's line is left blank.
  EXPECT_TRUE(result.err.ends_with("\r\x1b[K")) << result.err;
}

TEST(Progress, AFailureOnATerminalErasesTheLineBeforeItsMessage) {
  TempDir dir;
  dir.Write("l.skv", List(300));
  // The placeholder takes the two characters after its bracket, here "5]", which is no number, so
  // the generation fails.
  dir.Write("t.skt", "[5]\r\n");
  const BatchResult result = RunBatchOnTerminal({"l.skv", "t.skt"}, dir.Path());
  EXPECT_EQ(result.exit_code, 1);
  // The terminal turns the line break into CR LF.
  EXPECT_TRUE(result.err.ends_with("\r\x1b[Kvindrel-batch: '5]' is not a valid integer value.\r\n"))
      << result.err;
}

TEST(Progress, NoneWhenStandardErrorIsAFile) {
  TempDir dir;
  dir.Write("l.skv", List(300));
  dir.Write("t.skt", "[00]\r\n");
  // Standard error is a regular file here, so even a lone erase sequence would show up in err.
  const BatchResult result = RunBatch({"l.skv", "t.skt", "-o", "s.bat"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace vindrel::test
