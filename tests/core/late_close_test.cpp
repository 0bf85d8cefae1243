#include "core/base/posix/LateClose.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/base/LineFile.h"
#include "support/ChildProcess.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

std::size_t OpenDescriptors() {
  return test::FolderNames("/proc/self/fd").size();
}

// Saves one line over the file at path.
void SaveOver(const std::string& path) {
  TLineFile file;
  file.CreateForWriting(path);
  file.WriteNextLine("new");
  file.FlushAndClose();
}

constexpr std::size_t kLarge = std::size_t{17} << 20;

// A save that replaces a file lets the old one go: a small one as it returns, a large one by
// the time the next save begins (or WaitForLateCloses returns). Nothing else changes.
TEST(LateClose, TheReplacedFileIsLetGoSmallAtOnceLargeBeforeTheNextSave) {
  test::TempDir dir;
  for (const std::size_t old_bytes : {std::size_t{10}, kLarge}) {
    SCOPED_TRACE(old_bytes);
    const std::string path = dir.Write("out.bat", std::string(old_bytes, 'o'));
    const std::size_t before = OpenDescriptors();
    SaveOver(path);
    if (old_bytes < kLarge) {
      EXPECT_EQ(OpenDescriptors(), before);
    }
    EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
    SaveOver(dir.Write("next.bat", "x"));  // waits for the one before
    EXPECT_EQ(OpenDescriptors(), before);
    posix::WaitForLateCloses();
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

// A child forked after a large file was let go saves, waits and ends as any process does, with
// no thread of its own to wait for.
TEST(LateClose, AForkedChildSavesAndEnds) {
  test::TempDir dir;
  SaveOver(dir.Write("parent.bat", std::string(kLarge, 'o')));
  const std::string path = dir.Write("child.bat", std::string(kLarge, 'o'));
  EXPECT_EQ(test::InChild([&] {
              alarm(60);  // a hang ends the child by a signal instead
              SaveOver(path);
              posix::WaitForLateCloses();
              std::exit(test::ReadFileBytes(path) == "new\r\n" ? 0 : 1);  // atexit handlers run
              return 2;
            }),
            0);
  posix::WaitForLateCloses();
}

}  // namespace
}  // namespace vindrel
