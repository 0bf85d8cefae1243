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
#include "core/base/RecoveryCopy.h"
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

// A target removed between the start of its save and the commit is saved under the name, on the
// road that replaces it, on the road that rewrites it in place (a hard-linked file), and through
// a symbolic link whose target went (the link stays and names the new file).
enum class Road { kReplaced, kHardLinked, kThroughLink };

struct RemovedCase {
  const char* label;
  Road road;
};

void PrintTo(const RemovedCase& c, std::ostream* os) {
  *os << c.label;
}

class RemovedWhileSaved : public SaveOldContent, public ::testing::WithParamInterface<RemovedCase> {
 protected:
  // The name saved, "out.bat"; the file behind it holds "old" and is the one to remove.
  void SetUp() override {
    SaveOldContent::SetUp();
    name_ = dir_.File("out.bat");
    file_ = name_;
    if (GetParam().road == Road::kThroughLink) {
      file_ = dir_.Write("real.bat", "old\r\n");
      ASSERT_EQ(symlink("real.bat", name_.c_str()), 0);
    } else {
      dir_.Write("out.bat", "old\r\n");
    }
    if (GetParam().road == Road::kHardLinked) {
      ASSERT_EQ(link(name_.c_str(), dir_.File("second.bat").c_str()), 0);
    }
  }
  // The other name of a hard-linked file keeps the old content.
  void ExpectTheOtherNameKept() {
    if (GetParam().road == Road::kHardLinked) {
      EXPECT_EQ(ReadFileBytes(dir_.File("second.bat")), "old\r\n");
    }
  }

  std::string name_;
  std::string file_;
};

TEST_P(RemovedWhileSaved, IsSavedUnderTheName) {
  TLineFile file;
  file.CreateForWriting(name_);
  file.WriteNextLine("new");
  ASSERT_EQ(unlink(file_.c_str()), 0);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), 0);
  EXPECT_EQ(ReadFileBytes(name_), "new\r\n");
  struct stat info {};
  ASSERT_EQ(lstat(name_.c_str(), &info), 0);
  EXPECT_EQ(S_ISLNK(info.st_mode), GetParam().road == Road::kThroughLink);
  ExpectTheOtherNameKept();
}

// A target replaced by a FIFO that nobody reads while its save is under way: the save is written
// as the stream the name now is, so it fails at once (no reader) instead of waiting for ever as
// the reader of its own pipe; the FIFO stays.
TEST_P(RemovedWhileSaved, AndAFifoPutInItsPlaceIsNoReaderOfItself) {
  const int code = InChild([&] {
    alarm(20);  // a save that waits ends the child with SIGALRM (code 142)
    const int failure = CodeOf([&] {
      TLineFile file;
      file.CreateForWriting(name_);
      const std::string line(1000, 'n');
      for (int k = 0; k < 200; ++k) file.WriteNextLine(line);  // more than a pipe holds
      if (unlink(file_.c_str()) != 0 || mkfifo(file_.c_str(), 0600) != 0) throw 1;
      file.FlushAndClose();
    });
    return failure == 1000 + ENXIO ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "1: another failure or none; 142: the save waited";
  struct stat info {};
  ASSERT_EQ(lstat(file_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ExpectTheOtherNameKept();
}

INSTANTIATE_TEST_SUITE_P(Roads, RemovedWhileSaved,
                         ::testing::Values(RemovedCase{"Replaced", Road::kReplaced},
                                           RemovedCase{"InPlace", Road::kHardLinked},
                                           RemovedCase{"ThroughALink", Road::kThroughLink}),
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

// A recovery copy beside the file that a save no longer running left: one that differs from the
// file is the user's to judge, so the next save tells of it and leaves both as they are; one that
// holds what the file holds is removed and the save goes on. A process id in the copy's name that
// a running process has now (this one, as when ids are reused) makes no copy a running save's.
// The copy is the file's, whichever of its names the next save goes through. (The crash test
// meets copies in the user's folder.)
struct LeftCopyCase {
  const char* label;
  bool same_content;        // the copy holds what the file holds
  bool id_of_a_runner;      // the id in its name is this process's
  bool through_other_name;  // the next save goes through another hard link of the file
};

void PrintTo(const LeftCopyCase& c, std::ostream* os) {
  *os << c.label;
}

class LeftCopy : public SaveOldContent, public ::testing::WithParamInterface<LeftCopyCase> {};

TEST_P(LeftCopy, IsToldOfOrRemoved) {
  const LeftCopyCase& c = GetParam();
  const std::string path = dir_.Write("out.bat", "mixed\r\n");
  const pid_t id = c.id_of_a_runner ? getpid() : EndedProcess();
  const std::string copy = dir_.Write("out.bat.vindrel-recovery-" + std::to_string(id),
                                      c.same_content ? "mixed\r\n" : "old\r\n");
  Names names{"out.bat", "state"};
  std::string saved = path;
  if (c.through_other_name) {
    saved = dir_.File("second.bat");
    ASSERT_EQ(link(path.c_str(), saved.c_str()), 0);
    names = {"out.bat", "second.bat", "state"};
  }
  std::string message;
  try {
    TLineFile file;
    file.CreateForWriting(saved);
    file.WriteNextLine("next");
    file.FlushAndClose();
  } catch (const Exception& failure) {
    message = failure.Message();
  }
  if (c.same_content) {
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadFileBytes(path), "next\r\n");
    EXPECT_EQ(FolderNames(dir_.Path()), names);
  } else {
    EXPECT_EQ(message, "An earlier save of " + saved +
                           " was interrupted; its old content is kept in " + copy +
                           ". Move or remove that file, then save again");
    EXPECT_EQ(ReadFileBytes(path), "mixed\r\n");
    EXPECT_EQ(ReadFileBytes(copy), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, LeftCopy,
    ::testing::Values(LeftCopyCase{"DiffersFromTheFile", false, false, false},
                      LeftCopyCase{"HoldsWhatTheFileHolds", true, false, false},
                      LeftCopyCase{"NamedForARunningProcess", false, true, false},
                      LeftCopyCase{"DiffersThroughAnotherName", false, false, true},
                      LeftCopyCase{"HoldsWhatTheFileHoldsThroughAnotherName", true, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A save through a symbolic link commits to the file the link named as the save began, the file
// it looked for a left recovery copy of. A link turned meanwhile to another file, one a killed
// save left mixed with a copy beside it, leads the save neither there nor past that copy.
TEST_F(SaveOldContent, ALinkTurnedWhileSavedLeadsToNoFileUnchecked) {
  const std::string first = dir_.Write("first.bat", "old\r\n");
  const std::string second = dir_.Write("second.bat", "mixed\r\n");
  const std::string copy_name = "second.bat.vindrel-recovery-" + std::to_string(EndedProcess());
  const std::string copy = dir_.Write(copy_name, "old\r\n");
  const std::string name = dir_.File("out.bat");
  ASSERT_EQ(symlink("first.bat", name.c_str()), 0);
  TLineFile file;
  file.CreateForWriting(name);
  file.WriteNextLine("new");
  ASSERT_EQ(unlink(name.c_str()), 0);
  ASSERT_EQ(symlink("second.bat", name.c_str()), 0);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), 0);
  EXPECT_EQ(ReadFileBytes(first), "new\r\n");
  EXPECT_EQ(ReadFileBytes(second), "mixed\r\n");
  EXPECT_EQ(ReadFileBytes(copy), "old\r\n");
  EXPECT_EQ(FolderNames(dir_.Path()),
            (Names{"first.bat", "out.bat", "second.bat", copy_name, "state"}));
}

// A copy a killed save left in a user's folder is found by the next save of that file whatever
// that save's environment: here one left in /tmp/vindrel-UID (where a save with no home it could
// write put it) and one in ~/.local/state/vindrel (a save without XDG_STATE_HOME), found by a save
// with another TMPDIR and with XDG_STATE_HOME set.
struct UserFolderCase {
  const char* label;
  bool in_tmp;  // else in HOME's state folder
};

void PrintTo(const UserFolderCase& c, std::ostream* os) {
  *os << c.label;
}

class LeftInAUserFolder : public SaveOldContent,
                          public ::testing::WithParamInterface<UserFolderCase> {};

TEST_P(LeftInAUserFolder, IsFoundUnderOtherVariables) {
  const std::string path = dir_.Write("out.bat", "mixed\r\n");
  const std::string home = dir_.File("home");
  const std::string folder = GetParam().in_tmp ? "/tmp/vindrel-" + std::to_string(geteuid())
                                               : home + "/.local/state/vindrel";
  ASSERT_EQ(std::system(("mkdir -p -m 700 " + folder).c_str()), 0);
  const std::string copy = folder + "/" +
                           RecoveryCopyName(RecoveryStemInUserFolder("out.bat", path),
                                            static_cast<unsigned long>(EndedProcess()));
  {
    const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "old\r\n", 5), 5);
    close(fd);
  }
  const int code = InChild([&] {
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", dir_.Path().c_str(), 1);  // XDG_STATE_HOME: the fixture's
    try {
      TLineFile file;
      file.CreateForWriting(path);
      file.WriteNextLine("next");
      file.FlushAndClose();
    } catch (const ERecoveryCopyLeft&) {
      return 0;
    }
    return 1;
  });
  unlink(copy.c_str());
  rmdir(folder.c_str());  // where it is empty now
  EXPECT_EQ(code, 0) << "1: the save went ahead";
  EXPECT_EQ(ReadFileBytes(path), "mixed\r\n");
}

INSTANTIATE_TEST_SUITE_P(Places, LeftInAUserFolder,
                         ::testing::Values(UserFolderCase{"TemporaryFolder", true},
                                           UserFolderCase{"HomeStateFolder", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// An in-place save whose copy goes beside the file makes no folder of the user's for it.
TEST_F(SaveOldContent, MakesNoRecoveryFolderItPutsNoCopyIn) {
  const std::string path = dir_.Write("out.bat", "old\r\n");
  ASSERT_EQ(link(path.c_str(), dir_.File("second.bat").c_str()), 0);
  TLineFile file;
  file.CreateForWriting(path);
  file.WriteNextLine("new");
  file.FlushAndClose();
  EXPECT_EQ(ReadFileBytes(dir_.File("second.bat")), "new\r\n");
  EXPECT_EQ(FolderNames(state_), Names{});
}

}  // namespace
}  // namespace vindrel
