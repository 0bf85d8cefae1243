// A save keeps the file it saves: it can save wherever a shell's ">" could, the file stays the
// same file to everyone who shares it (owner, group, mode, attributes, hard links), streams are
// written as streams, nothing temporary outlives the process, a file-size limit is a failure
// with the old file kept, a save needs room only for what it adds, and a new name is held from
// the moment it is made. Permissions are tried as another user in a child process.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "support/ChildProcess.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using Names = std::vector<std::string>;
using test::CodeOf;
using test::FolderNames;
using test::Identity;
using test::InChild;
using test::ReadFileBytes;

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 65533;
constexpr gid_t kSharedGroup = 4321;

void Save(const std::string& name, const std::vector<std::string>& lines) {
  TLineFile file;
  file.CreateForWriting(name);
  for (const std::string& line : lines) file.WriteNextLine(line);
  file.FlushAndClose();
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Why a test that sets up files of other users is skipped where it does not run as root.
constexpr const char* kNeedsRoot = "needs root to set up files of other users";

// A folder that other users may enter, holding the files of one test.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tmp_.Path().c_str(), 01777), 0);
  }

  // The code of saving the lines as a child process of identity: 0 when it worked. The child's
  // temporary folder and its state folder, where recovery copies go that cannot go beside the
  // file, are the test's own.
  int SaveAs(const Identity& identity, const std::string& name,
             const std::vector<std::string>& lines) const {
    return InChild(
        [&] {
          setenv("TMPDIR", tmp_.Path().c_str(), 1);
          setenv("XDG_STATE_HOME", StateFolder().c_str(), 1);
          return CodeOf([&] { Save(name, lines); });
        },
        &identity);
  }

  std::string StateFolder() const { return tmp_.File("state"); }

  std::string Made(const std::string& name, const std::string& bytes, uid_t uid, gid_t gid,
                   mode_t mode) const {
    const std::string path = dir_.Write(name, bytes);
    EXPECT_EQ(chown(path.c_str(), uid, gid), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  test::TempDir dir_;
  test::TempDir tmp_;
};

// Where the folder may not be written, or is sticky and the file is another user's, ">" still
// writes a file that allows it; so does a save, in place. A recovery copy that could not go
// beside the file goes into the user's folder, which goes with it.
struct WhereCase {
  const char* label;
  mode_t folder_mode;
  uid_t file_owner;
};

void PrintTo(const WhereCase& c, std::ostream* os) {
  *os << c.label;
}

class SaveWhereARedirectCan : public SaveTest, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(SaveWhereARedirectCan, SavesIntoTheWritableFile) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  const WhereCase& c = GetParam();
  const std::string folder = dir_.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
  const std::string path = Made("folder/list.bat", "old\r\n", c.file_owner, c.file_owner, 0666);
  const struct stat before = StatOf(path);

  EXPECT_EQ(SaveAs({kNobody, kNobody, {}}, path, {"new"}), 0);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, c.file_owner);
  EXPECT_EQ(FolderNames(folder), Names{"list.bat"});
  EXPECT_FALSE(std::filesystem::exists(StateFolder() + "/vindrel"));
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveWhereARedirectCan,
                         ::testing::Values(WhereCase{"RootsFolder", 0755, 0},
                                           WhereCase{"StickyFolder", 01777, kSomeoneElse}),
                         test::ByLabel());

// The file stays the same file: a hard link sees the new content, and owner, group and mode stay
// as they were, also when root saves a user's set-user-ID file.
TEST_F(SaveTest, TheFileKeepsItsLinksOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  const std::string path = Made("run.bat", "old\r\n", kNobody, kNobody, 04755);
  Save(path, {"new"});
  struct stat info = StatOf(path);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 04755u);

  const std::string shared = Made("shared.bat", "old\r\n", kNobody, kSharedGroup, 0640);
  EXPECT_EQ(SaveAs({kNobody, kNobody, {kSharedGroup}}, shared, {"new"}), 0);
  info = StatOf(shared);
  EXPECT_EQ(info.st_gid, kSharedGroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(shared), "new\r\n");

  const std::string linked = dir_.Write("linked.bat", "old\r\n");
  ASSERT_EQ(link(linked.c_str(), dir_.File("second name").c_str()), 0);
  Save(linked, {"new"});
  EXPECT_EQ(ReadFileBytes(dir_.File("second name")), "new\r\n");
  EXPECT_EQ(StatOf(linked).st_nlink, 2u);
}

// Extended attributes and the access ACL (where the file system has them) survive a save.
TEST_F(SaveTest, ExtendedAttributesAndTheAclSurvive) {
  const std::string path = dir_.Write("list.bat", "old\r\n");
  if (setxattr(path.c_str(), "user.origin", "vindrel", 7, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  // user::rw-, user:65533:r--, group::r--, mask::r--, other::---
  const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &tag, 2);
    std::memcpy(bytes.data() + 2, &perm, 2);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
  };
  const std::uint32_t version = 2;
  std::string acl(reinterpret_cast<const char*>(&version), 4);
  acl += entry(0x01, 6, ~0u) + entry(0x02, 4, kSomeoneElse) + entry(0x04, 4, ~0u) +
         entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
  const bool has_acl =
      setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;

  Save(path, {"new"});
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  char value[64] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 7);
  EXPECT_STREQ(value, "vindrel");
  if (has_acl) {
    std::string got(acl.size() + 16, '\0');
    const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", got.data(), got.size());
    ASSERT_GT(size, 0);
    got.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(got, acl);
  }
}

// /dev/stdout and /dev/fd/N are the descriptor they name: a file opened for append keeps its
// content, a pipe gets the bytes; nothing reaches them unless the save completes.
TEST_F(SaveTest, StandardOutputIsWrittenAsTheStreamItIs) {
  const std::string log = dir_.Write("log.txt", "earlier\n");
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    dir_.Write("log.txt", "earlier\n");
    EXPECT_EQ(InChild([&] {
                const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
                if (fd < 0 || dup2(fd, 1) != 1) return 99;
                {
                  TLineFile abandoned;
                  abandoned.CreateForWriting(name);
                  abandoned.WriteNextLine("never");
                }
                return CodeOf([&] { Save(name, {"a", "b"}); });
              }),
              0);
    EXPECT_EQ(ReadFileBytes(log), "earlier\na\r\nb\r\n");
  }

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(InChild([&] {
              close(pipe_ends[0]);
              if (dup2(pipe_ends[1], 1) != 1) return 99;
              return CodeOf([&] { Save("/dev/stdout", {"through the pipe"}); });
            }),
            0);
  close(pipe_ends[1]);
  char bytes[64] = {};
  EXPECT_EQ(read(pipe_ends[0], bytes, sizeof bytes), 18);
  EXPECT_STREQ(bytes, "through the pipe\r\n");
  close(pipe_ends[0]);
}

// A large save killed at several moments: the folder holds the old file or the new one, and
// nothing else.
TEST_F(SaveTest, AKilledSaveLeavesTheOldOrTheNewFileAndNothingElse) {
  const std::string path = dir_.Write("big.bat", "old\r\n");
  const std::string line(1000, 'x');
  constexpr int kLines = 100000;  // 100 MB
  for (const int kill_after : {1, 20, 60, kLines}) {
    SCOPED_TRACE(kill_after);
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      close(progress[0]);
      TLineFile file;
      file.CreateForWriting(path);
      for (int k = 1; k <= kLines; ++k) {
        file.WriteNextLine(line);
        if (k % 1000 == 0) (void)!write(progress[1], "m", 1);
      }
      file.FlushAndClose();
      _exit(0);
    }
    close(progress[1]);
    char mark;
    for (int megabytes = 0; megabytes < kill_after && read(progress[0], &mark, 1) == 1;) {
      ++megabytes;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(progress[0]);
    EXPECT_EQ(FolderNames(dir_.Path()), Names{"big.bat"});
    const struct stat info = StatOf(path);
    EXPECT_TRUE(info.st_size == 5 || info.st_size == 1002LL * kLines) << info.st_size;
    dir_.Write("big.bat", "old\r\n");
  }
}

// Where no unnamed file can be had, the named one beside the target goes when SIGINT, SIGTERM or
// SIGHUP ends the process, and what SIGKILL left goes with the next save into the folder.
TEST_F(SaveTest, NamedTemporaryFilesDoNotOutliveTheirProcess) {
  const std::string path = dir_.Write("list.bat", "old\r\n");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      close(ready[0]);
      // The second open is the unnamed file's (the first tries the name as a new one).
      TFaultyFileSystem no_unnamed_files;
      no_unnamed_files.FailAt(FsCall::kOpen, 2, EOPNOTSUPP);
      TLineFile file(&no_unnamed_files, 4);
      file.CreateForWriting(path);
      file.WriteNextLine("new content");
      (void)!write(ready[1], "r", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char mark;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    close(ready[0]);
    EXPECT_EQ(FolderNames(dir_.Path()).size(), 2u);  // the temporary file is there
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    if (signal_number == SIGKILL) Save(path, {"next"});
    EXPECT_EQ(FolderNames(dir_.Path()), Names{"list.bat"});
  }
}

// Under a file-size limit the save fails with a message, and the old file stays; a new name goes.
TEST_F(SaveTest, AFileSizeLimitIsAFailureThatKeepsTheOldFile) {
  const std::string path = dir_.Write("list.bat", "old\r\n");
  const std::vector<std::string> lines(3000, std::string(998, 'y'));  // 3 MB
  const auto limited = [&](const std::string& name) {
    return InChild([&] {
      const rlimit limit{1 << 20, 1 << 20};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
      return CodeOf([&] { Save(name, lines); }) == 1000 + EFBIG ? 0 : 98;
    });
  };
  EXPECT_EQ(limited(path), 0);
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(limited(dir_.File("fresh.bat")), 0);
  EXPECT_EQ(FolderNames(dir_.Path()), Names{"list.bat"});
}

// A save needs room only for what it adds: a 1.1 MB script over a 1 MB file on a 2 MB disk. The
// same with a full disk made by the fault plan: the temporary file's write fails, and the save
// goes in place.
TEST_F(SaveTest, ASaveNeedsRoomOnlyForWhatItAdds) {
  const std::vector<std::string> lines(1100, std::string(998, 'n'));
  {
    const std::string path = dir_.Write("list.bat", std::string(1000, 'o'));
    TFaultyFileSystem faulty;
    faulty.FailFrom(FsCall::kWrite, 1, ENOSPC);
    faulty.FailAt(FsCall::kOpen, 3, EACCES);  // and from then on the commit must need no room
    TLineFile file(&faulty);
    file.CreateForWriting(path);
    for (const std::string& line : lines) file.WriteNextLine(line);
    faulty.Reset();
    file.FlushAndClose();
    EXPECT_EQ(ReadFileBytes(path).size(), 1100u * 1000u);
    EXPECT_EQ(FolderNames(dir_.Path()), Names{"list.bat"});
  }

  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  const std::string disk = dir_.File("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  if (mount("vindrel-test", disk.c_str(), "tmpfs", 0, "size=2m") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  const std::string path = disk + "/list.bat";
  std::string old_bytes;
  for (int k = 0; k < 1000; ++k) old_bytes += std::string(998, 'o') + "\r\n";
  dir_.Write("disk/list.bat", old_bytes);
  const int code = CodeOf([&] { Save(path, lines); });
  const std::string after = ReadFileBytes(path);
  const Names left = FolderNames(disk);
  umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(after.size(), 1100u * 1000u);
  EXPECT_EQ(left, Names{"list.bat"});
}

}  // namespace
}  // namespace vindrel
