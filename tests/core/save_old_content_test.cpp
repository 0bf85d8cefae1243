// What a save does for a file's old content where it cannot simply replace the file: a file whose
// old content cannot be read is refused before it changes; a target that goes away while it is
// saved gets the content as a new name; a file rewritten in place needs no room in TMPDIR; and a
// recovery copy a killed save left is reported by the next save, or removed where it holds what
// the file holds. Permissions are tried as another user in a child process.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "support/ChildProcess.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using Names = std::vector<std::string>;
using test::CodeOf;
using test::FolderNames;
using test::InChild;
using test::ReadFileBytes;

constexpr uid_t kNobody = 65534;
const test::Identity kAsNobody{kNobody, kNobody, {}};

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Why a test that sets up files of other users is skipped where it does not run as root.
constexpr const char* kNeedsRoot = "needs root to set up files of other users";

class SaveOldContent : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    state_ = dir_.File("state");
    ASSERT_EQ(mkdir(state_.c_str(), 0777), 0);
    // The user's recovery folder of this process and its children.
    previous_state_ = std::getenv("XDG_STATE_HOME") != nullptr ? std::getenv("XDG_STATE_HOME") : "";
    had_state_ = std::getenv("XDG_STATE_HOME") != nullptr;
    setenv("XDG_STATE_HOME", state_.c_str(), 1);
  }
  void TearDown() override {
    if (had_state_) {
      setenv("XDG_STATE_HOME", previous_state_.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
  }

  test::TempDir dir_;
  std::string state_;
  std::string previous_state_;
  bool had_state_ = false;
};

// A file its user may write but not read, in a folder the user may not write, could only be
// rewritten in place without a copy of its old content: the save is refused and the file kept.
TEST_F(SaveOldContent, AFileThatCannotBeReadIsRefusedBeforeItChanges) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  const std::string path = dir_.Write("out.bat", "old\r\n");
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path.c_str(), 0222), 0);
  const int code = InChild(
      [&] {
        return CodeOf([&] {
          TLineFile file;
          file.CreateForWriting(path);
          file.WriteNextLine("new");
          file.FlushAndClose();
        });
      },
      &kAsNobody);
  EXPECT_EQ(code, io::kAccessDenied);
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(FolderNames(dir_.Path()), (Names{"out.bat", "state"}));
}

// A target removed between the start of its save and the commit is saved as a new name, on the
// road that replaces it and on the road that rewrites it in place.
struct RemovedCase {
  const char* label;
  bool hard_linked;  // a second name sends the save in place
};

void PrintTo(const RemovedCase& c, std::ostream* os) {
  *os << c.label;
}

class RemovedWhileSaved : public SaveOldContent,
                          public ::testing::WithParamInterface<RemovedCase> {};

TEST_P(RemovedWhileSaved, IsSavedAsANewName) {
  const std::string path = dir_.Write("out.bat", "old\r\n");
  const std::string second = dir_.File("second.bat");
  if (GetParam().hard_linked) {
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  }
  TLineFile file;
  file.CreateForWriting(path);
  file.WriteNextLine("new");
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), 0);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  if (GetParam().hard_linked) {
    EXPECT_EQ(ReadFileBytes(second), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RemovedWhileSaved,
                         ::testing::Values(RemovedCase{"Replaced", false},
                                           RemovedCase{"InPlace", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A script larger than what waits in memory while TMPDIR is a disk of 17 MB that takes that much
// but not the rest: saved in place, the new content waits beside the file or in the user's folder;
// for standard output it goes back to memory when TMPDIR is full. Nothing stays in TMPDIR.
struct RoomCase {
  const char* label;
  bool to_standard_output;  // else in place over a hard-linked file
};

void PrintTo(const RoomCase& c, std::ostream* os) {
  *os << c.label;
}

class NoRoomInTmpdir : public SaveOldContent, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(NoRoomInTmpdir, IsNoFailure) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  const std::string tmp = dir_.File("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  if (mount("vindrel-test", tmp.c_str(), "tmpfs", 0, "size=17m") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  const std::string path = dir_.Write("out.bat", "old\r\n");
  ASSERT_EQ(link(path.c_str(), dir_.File("second.bat").c_str()), 0);
  const std::string line(998, 'n');
  const int code = InChild([&] {
    setenv("TMPDIR", tmp.c_str(), 1);
    if (GetParam().to_standard_output) {
      const int out = open(path.c_str(), O_WRONLY | O_TRUNC);
      if (out < 0 || dup2(out, 1) != 1) return 99;
    }
    return CodeOf([&] {
      TLineFile file;
      file.CreateForWriting(GetParam().to_standard_output ? "/dev/stdout" : path);
      for (int k = 0; k < 24000; ++k) file.WriteNextLine(line);  // 24 MB
      file.FlushAndClose();
    });
  });
  const Names in_tmp = FolderNames(tmp);
  umount2(tmp.c_str(), MNT_DETACH);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(path).size(), 24000u * 1000u);
  EXPECT_EQ(in_tmp, Names{});
}

INSTANTIATE_TEST_SUITE_P(Roads, NoRoomInTmpdir,
                         ::testing::Values(RoomCase{"InPlace", false},
                                           RoomCase{"StandardOutput", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A recovery copy beside the file that a process no longer running left: one that differs from
// the file is the user's to judge, so the next save tells of it and leaves both as they are; one
// that holds what the file holds is removed and the save goes on. (The crash test meets copies in
// the user's folder.)
struct LeftCopyCase {
  const char* label;
  bool same_content;  // the copy holds what the file holds
};

void PrintTo(const LeftCopyCase& c, std::ostream* os) {
  *os << c.label;
}

class LeftCopy : public SaveOldContent, public ::testing::WithParamInterface<LeftCopyCase> {};

TEST_P(LeftCopy, IsToldOfOrRemoved) {
  const LeftCopyCase& c = GetParam();
  const std::string path = dir_.Write("out.bat", "mixed\r\n");
  const std::string copy = dir_.Write("out.bat.vindrel-recovery-" + std::to_string(EndedProcess()),
                                      c.same_content ? "mixed\r\n" : "old\r\n");
  std::string message;
  try {
    TLineFile file;
    file.CreateForWriting(path);
    file.WriteNextLine("next");
    file.FlushAndClose();
  } catch (const Exception& failure) {
    message = failure.Message();
  }
  if (c.same_content) {
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadFileBytes(path), "next\r\n");
    EXPECT_EQ(FolderNames(dir_.Path()), (Names{"out.bat", "state"}));
  } else {
    EXPECT_EQ(message, "An earlier save of " + path +
                           " was interrupted; its old content is kept in " + copy +
                           ". Move or remove that file, then save again");
    EXPECT_EQ(ReadFileBytes(path), "mixed\r\n");
    EXPECT_EQ(ReadFileBytes(copy), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Places, LeftCopy,
                         ::testing::Values(LeftCopyCase{"DiffersFromTheFile", false},
                                           LeftCopyCase{"HoldsWhatTheFileHolds", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vindrel
