// vindrel-batch after a save of its output file was interrupted: the recovery copy of the old
// content that the killed process left is told of on standard error, and the file stays as it is
// until the user has moved the copy away; the run after that saves.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "support/BatchProcess.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(InterruptedSave, TheNextRunTellsOfTheRecoveryCopy) {
  TempDir dir;
  dir.Write("l.skv", "a\r\n");
  dir.Write("t.skt", "echo [00]\r\n");
  dir.Write("out.bat", "new head, old tail\r\n");
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(dir.Path().c_str(), resolved), nullptr);
  const std::string copy_name = "out.bat.vindrel-recovery-" + std::to_string(EndedProcess());
  dir.Write(copy_name, "old content\r\n");

  const BatchResult told = RunBatch({"l.skv", "t.skt", "-o", "out.bat"}, dir.Path());
  EXPECT_EQ(told.exit_code, 1);
  EXPECT_EQ(told.err,
            "vindrel-batch: An earlier save of out.bat was interrupted; its old content "
            "is kept in " +
                std::string(resolved) + "/" + copy_name +
                ". Move or remove that file, then save again.\n");
  EXPECT_EQ(ReadFileBytes(dir.File("out.bat")), "new head, old tail\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File(copy_name)), "old content\r\n");

  ASSERT_EQ(std::rename(dir.File(copy_name).c_str(), dir.File("kept.bat").c_str()), 0);
  const BatchResult saved = RunBatch({"l.skv", "t.skt", "-o", "out.bat"}, dir.Path());
  EXPECT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(ReadFileBytes(dir.File("out.bat")), "echo a\r\n");
}

}  // namespace
}  // namespace vindrel::test
