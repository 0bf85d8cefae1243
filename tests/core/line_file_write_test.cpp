// Writing line files: the bytes written, the safe save that keeps the old file on any failure,
// and files that are written in place (devices, FIFOs).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using Names = std::vector<std::string>;
using test::CodeOf;

void Save(TLineFile& file, const std::string& name, const std::vector<std::string>& lines) {
  file.CreateForWriting(name);
  for (const std::string& line : lines) file.WriteNextLine(line);
  file.FlushAndClose();
}

struct WriteCase {
  const char* label;
  std::vector<std::string> lines;
  std::string bytes;
};

// Test names and failure output show the case by its label.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.label;
}

class WriteBytesTest : public ::testing::TestWithParam<std::tuple<WriteCase, std::size_t>> {};

TEST_P(WriteBytesTest, EachLineIsFollowedByCrLfAndReplacesTheOldContent) {
  const auto& [c, block] = GetParam();
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old content that is longer\r\n");
  TLineFile file(nullptr, block);
  Save(file, path, c.lines);
  EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  Save(file, dir.File("new.bat"), c.lines);
  EXPECT_EQ(test::ReadFileBytes(dir.File("new.bat")), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, WriteBytesTest,
    ::testing::Combine(
        ::testing::Values(
            WriteCase{"NoLines", {}, ""}, WriteCase{"LineAndEmptyLine", {"x", ""}, "x\r\n\r\n"},
            WriteCase{"BytesUnchanged",
                      {std::string("\xEF\xBB\xBF\0\x1A\x80\xFF\n;", 9), "b"},
                      std::string("\xEF\xBB\xBF\0\x1A\x80\xFF\n;\r\nb\r\n", 14)},
            WriteCase{"LongLine", {std::string(100000, 'w')}, std::string(100000, 'w') + "\r\n"}),
        ::testing::Values(std::size_t{1}, std::size_t{3}, TLineFile::kDefaultBlockSize)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + "_Block" +
             std::to_string(std::get<1>(info.param));
    });

TEST(WriteTest, WrittenLinesReadBackTheSame) {
  test::TempDir dir;
  const std::vector<std::string> lines = {"a", "", "b;c", std::string(70000, 'z'), ""};
  TLineFile file(nullptr, 7);
  Save(file, dir.File("t.skt"), lines);
  file.OpenForReading(dir.File("t.skt"));
  std::vector<std::string> read;
  while (!file.AtEnd()) read.push_back(file.ReadNextLine());
  file.FlushAndClose();
  EXPECT_EQ(read, lines);
}

// Lines handed over with their breaks, shorter than a block, as long as one, longer and over two
// blocks long, among single lines: the file holds them in the order they came, whatever the block
// size.
TEST(WriteTest, LinesWithTheirBreaksGoInTurnWithSingleLines) {
  test::TempDir dir;
  const std::string long_lines = std::string(40, 'l') + "\r\n" + std::string(30, 'm') + "\r\n";
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{74},
                                  TLineFile::kDefaultBlockSize}) {
    SCOPED_TRACE(block);
    TLineFile file(nullptr, block);
    file.CreateForWriting(dir.File("t.bat"));
    file.WriteNextLine("a");
    file.WriteLines("bb\r\n");
    file.WriteLines("");
    file.WriteNextLine("");
    file.WriteLines(long_lines);
    file.WriteLines(std::string(block, 'k'));  // exactly a block
    file.WriteNextLine("z");
    file.WriteLines(long_lines);
    const std::string blocks = std::string(5 * block + 1, 'r') + "\r\n";
    file.WriteLines(blocks);
    file.FlushAndClose();
    EXPECT_EQ(
        test::ReadFileBytes(dir.File("t.bat")),
        "a\r\nbb\r\n\r\n" + long_lines + std::string(block, 'k') + "z\r\n" + long_lines + blocks);
  }
}

// Until FlushAndClose the old file is whole and nothing is seen beside it (the new content waits
// in an unnamed file); an abandoned save leaves no trace.
TEST(SafeSaveTest, OldFileStaysUntilTheSaveEndsAndAnAbandonedSaveLeavesNoTrace) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  {
    TLineFile file(nullptr, 4);
    file.CreateForWriting(path);
    file.WriteNextLine("new line longer than a block");
    EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  }
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

TEST(SafeSaveTest, PermissionBitsOfTheTargetSurvive) {
  test::TempDir dir;
  const std::string path = dir.Write("run.bat", "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0751), 0);
  TLineFile file;
  Save(file, path, {"new"});
  EXPECT_EQ(test::ModeOf(path), 0751u);

  const mode_t mask = umask(022);
  umask(mask);
  Save(file, dir.File("fresh.bat"), {"new"});
  EXPECT_EQ(test::ModeOf(dir.File("fresh.bat")), 0666u & ~static_cast<unsigned>(mask));
}

// Saving through a link replaces the file at the end of the link chain; the links stay.
TEST(SafeSaveTest, SavingThroughLinksReplacesTheFileTheyName) {
  test::TempDir dir;
  ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
  const std::string real = dir.Write("real/target.bat", "old\r\n");
  ASSERT_EQ(symlink("real/target.bat", dir.File("first").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("first").c_str(), dir.File("second").c_str()), 0);
  TLineFile file;
  Save(file, dir.File("second"), {"new"});

  struct stat info {};
  ASSERT_EQ(lstat(dir.File("first").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(lstat(dir.File("second").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(test::ReadFileBytes(real), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir.File("real")), Names{"target.bat"});

  // A link to a file not there yet creates that file.
  ASSERT_EQ(symlink("real/later.bat", dir.File("dangling").c_str()), 0);
  Save(file, dir.File("dangling"), {"later"});
  EXPECT_EQ(test::ReadFileBytes(dir.File("real/later.bat")), "later\r\n");
}

// A file that nobody may write is read-only, for root as well, whom chmod does not stop.
TEST(SafeSaveTest, ReadOnlyTargetIsRefusedAtCreate) {
  test::TempDir dir;
  const std::string path = dir.Write("ro.bat", "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TLineFile file;
  try {
    file.CreateForWriting(path);
    FAIL() << "a read-only file was opened for writing";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), io::kAccessDenied);
    EXPECT_STREQ(error.what(), "File access denied");
  }
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"ro.bat"});
}

TEST(SafeSaveTest, ANewFileInAMissingFolderIsInvalidFilename) {
  test::TempDir dir;
  TLineFile file;
  EXPECT_EQ(CodeOf([&] { file.CreateForWriting(dir.File("none/out.bat")); }), io::kPathNotFound);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{});
}

struct StepFault {
  FsCall kind;
  int error;
  bool replaced_reports;  // the failure ends a save that replaces the file
  bool in_place_reports;  // the failure ends a save in place
};

std::string StepName(const StepFault& fault) {
  static const char* const kKinds[] = {"Open", "Read", "Write",  "Sync", "Rename",   "Close",
                                       "Lock", "Stat", "Remove", "Mode", "Allocate", "Truncate"};
  return std::string(kKinds[static_cast<int>(fault.kind)]) + "Errno" + std::to_string(fault.error);
}

void PrintTo(const StepFault& fault, std::ostream* os) {
  *os << StepName(fault);
}

// Each step of a save is made to fail in turn, on both roads (a file replaced by a new one, and
// a file with a second hard link, written in place): either the save fails with the step's code
// and the old file is byte for byte what it was, through both its names, with nothing left
// beside it, or the failure was one the save goes around (a full disk beside the file, owner and
// mode that cannot be carried over) or came after the new content was in place, and the save
// succeeds.
class SaveStepFailureTest : public ::testing::TestWithParam<std::tuple<StepFault, bool>> {};

TEST_P(SaveStepFailureTest, EveryFailingStepKeepsTheOldFile) {
  const auto& [fault, in_place] = GetParam();
  const std::string old_bytes = std::string("old\0\xFF\r\nlines\r\n", 13);
  const std::vector<std::string> lines = {"first new line", "", "third new line"};
  const std::string new_bytes = "first new line\r\n\r\nthird new line\r\n";
  int failures = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    test::TempDir dir, other;
    const std::string path = dir.Write("out.bat", old_bytes);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = other.File("link.bat");
    if (in_place) {
      ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    }
    TFaultyFileSystem faulty;
    faulty.FailAt(fault.kind, nth, fault.error);
    TLineFile file(&faulty, 5);
    const int code = CodeOf([&] { Save(file, path, lines); });
    const int calls = faulty.Count(fault.kind);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
    EXPECT_EQ(test::ModeOf(path), 0640u);
    if (code != 0) {
      ++failures;
      EXPECT_EQ(code, IoCodeOf(fault.error));
      EXPECT_EQ(test::ReadFileBytes(path), old_bytes);
      if (in_place) {
        EXPECT_EQ(test::ReadFileBytes(link), old_bytes);
      }
      // The same name can be saved at once: the failed save holds nothing.
      faulty.Reset();
      Save(file, path, {"again"});
      EXPECT_EQ(test::ReadFileBytes(path), "again\r\n");
    } else {
      EXPECT_EQ(test::ReadFileBytes(path), new_bytes);
      if (in_place) {
        EXPECT_EQ(test::ReadFileBytes(link), new_bytes);
      }
    }
    if (calls < nth) break;  // the save made fewer calls of the kind: every one was tried
  }
  EXPECT_EQ(failures > 0, in_place ? fault.in_place_reports : fault.replaced_reports);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveStepFailureTest,
    ::testing::Combine(::testing::Values(StepFault{FsCall::kOpen, EACCES, true, true},
                                         StepFault{FsCall::kRead, EIO, false, true},
                                         StepFault{FsCall::kWrite, ENOSPC, false, true},
                                         StepFault{FsCall::kWrite, EIO, true, true},
                                         StepFault{FsCall::kSync, EIO, true, true},
                                         StepFault{FsCall::kClose, EIO, false, false},
                                         StepFault{FsCall::kRename, EXDEV, true, false},
                                         StepFault{FsCall::kLock, EAGAIN, true, true},
                                         StepFault{FsCall::kMode, EPERM, false, false},
                                         StepFault{FsCall::kStat, EIO, true, true},
                                         StepFault{FsCall::kAllocate, ENOSPC, false, true},
                                         StepFault{FsCall::kTruncate, EIO, false, true}),
                       ::testing::Bool()),
    [](const auto& info) {
      return StepName(std::get<0>(info.param)) +
             (std::get<1>(info.param) ? "_InPlace" : "_Replaced");
    });

TEST(SaveFailureTest, FailingWritesReportTheirCodes) {
  test::TempDir dir;
  TFaultyFileSystem faulty;
  TLineFile file(&faulty, 4);
  // A new name is written as it comes: the failing write fails its step, and the file goes.
  file.CreateForWriting(dir.File("new.bat"));
  faulty.FailAt(FsCall::kWrite, 1, ENOSPC);
  try {
    file.WriteNextLine("more than four bytes");
    FAIL() << "the write did not fail";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), io::kSystemDiskFull);
    EXPECT_STREQ(error.what(), "I/O error 112");
  }
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{});

  // An existing file takes the new content at FlushAndClose, which reports the failure.
  const std::string path = dir.Write("out.bat", "old\r\n");
  faulty.Reset();
  file.CreateForWriting(path);
  file.WriteNextLine("x");
  faulty.FailFrom(FsCall::kWrite, 1, EDQUOT);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), io::kSystemDiskFull);
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

// The first failure is the one reported, though releasing the file fails as well.
TEST(SaveFailureTest, FirstFailureWinsOverFailingCleanUp) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  TFaultyFileSystem faulty;
  faulty.FailAt(FsCall::kSync, 1, EIO);
  faulty.FailFrom(FsCall::kClose, 1, EBADF);
  TLineFile file(&faulty);
  EXPECT_EQ(CodeOf([&] { Save(file, path, {"new"}); }), 1000 + EIO);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

bool IsCharDevice(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// Devices are written where they are and never replaced.
TEST(InPlaceTest, DevicesAreWrittenInPlace) {
  TLineFile file(nullptr, 4);
  Save(file, "/dev/null", {"nothing", "at all"});
  EXPECT_TRUE(IsCharDevice("/dev/null"));

  if (!IsCharDevice("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TLineFile full;
  full.CreateForWriting("/dev/full");
  full.WriteNextLine("x");
  EXPECT_EQ(CodeOf([&] { full.FlushAndClose(); }), io::kSystemDiskFull);
  EXPECT_FALSE(full.IsOpen());
  TLineFile small(nullptr, 2);
  small.CreateForWriting("/dev/full");
  small.WriteNextLine("xyz");  // held until FlushAndClose
  EXPECT_EQ(CodeOf([&] { small.FlushAndClose(); }), io::kSystemDiskFull);
  EXPECT_TRUE(IsCharDevice("/dev/full"));
}

TEST(InPlaceTest, FifoWithAReaderReceivesTheLines) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TLineFile file;
  Save(file, fifo, {"a", "b"});
  char bytes[16] = {};
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 6);
  EXPECT_EQ(std::string(bytes), "a\r\nb\r\n");
  close(reader);
  // The reader has gone: FlushAndClose fails at once instead of waiting for one.
  TLineFile orphan;
  const int lonely_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  orphan.CreateForWriting(fifo);
  close(lonely_reader);
  orphan.WriteNextLine("lost");
  EXPECT_EQ(CodeOf([&] { orphan.FlushAndClose(); }), 1000 + ENXIO);
  EXPECT_FALSE(orphan.IsOpen());
}

}  // namespace
}  // namespace vindrel
