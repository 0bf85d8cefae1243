// Opening and creating line files: the failure codes, and the share rule between programs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using test::CodeOf;
using test::OpenCase;

std::vector<OpenCase> OpenCases() {
  return {
      {"MissingFile", [](const test::TempDir& d) { return d.File("missing.skv"); },
       io::kFileNotFound, 0},
      {"MissingFolder", [](const test::TempDir& d) { return d.File("no/such.skv"); },
       io::kPathNotFound, io::kPathNotFound},
      {"FileUsedAsFolder",
       [](const test::TempDir& d) { return d.Write("file.skv", "x") + "/inner.skv"; },
       io::kPathNotFound, io::kPathNotFound},
      {"FileNamedAsFolder", [](const test::TempDir& d) { return d.Write("file.skv", "x") + "/"; },
       io::kPathNotFound, io::kPathNotFound},
      {"Folder", [](const test::TempDir& d) { return d.Path(); }, io::kAccessDenied,
       io::kAccessDenied},
      {"EmptyName", [](const test::TempDir&) { return std::string(); }, io::kPathNotFound,
       io::kPathNotFound},
      {"DanglingLink",
       [](const test::TempDir& d) {
         const std::string link = d.File("link.skv");
         EXPECT_EQ(symlink("gone.skv", link.c_str()), 0);
         return link;
       },
       io::kFileNotFound, 0},
      {"LinkLoop",
       [](const test::TempDir& d) {
         const std::string link = d.File("loop.skv");
         EXPECT_EQ(symlink("loop.skv", link.c_str()), 0);
         return link;
       },
       io::kPathNotFound, io::kPathNotFound},
      // A device is no file to read, but is written where it is.
      {"Device", [](const test::TempDir&) { return std::string("/dev/null"); }, io::kAccessDenied,
       0},
      // A FIFO is never waited on: no writer for the read; the write, at FlushAndClose, fails
      // without a reader.
      {"Fifo",
       [](const test::TempDir& d) {
         const std::string fifo = d.File("pipe.skv");
         EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
         return fifo;
       },
       io::kAccessDenied, 0},
  };
}

class OpenCodeTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenCodeTest, ReadingAndCreatingFailWithTheirCodesAndStayClosed) {
  test::ExpectOpenCodes(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Names, OpenCodeTest, ::testing::ValuesIn(OpenCases()), test::ByLabel());

TEST(OpenMessageTest, CodesCarryTheirMessages) {
  test::TempDir dir;
  TLineFile file;
  try {
    file.OpenForReading(dir.File("missing.skv"));
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "File not found");
  }
  try {
    file.OpenForReading(dir.File("no/missing.skv"));
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Invalid filename");
  }
}

TEST(OpenFailureTest, UnreadableFileIsAccessDenied) {
  test::TempDir dir;
  const std::string path = dir.Write("secret.skv", "x\r\n");
  TLineFile file;
  if (geteuid() == 0) {
    // chmod does not stop root: let the open be refused as it would be for a user.
    TFaultyFileSystem faulty;
    faulty.FailAt(FsCall::kOpen, 1, EACCES);
    TLineFile refused(&faulty);
    EXPECT_EQ(CodeOf([&] { refused.OpenForReading(path); }), io::kAccessDenied);
    EXPECT_FALSE(refused.IsOpen());
  } else {
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(CodeOf([&] { file.OpenForReading(path); }), io::kAccessDenied);
  }
  EXPECT_FALSE(file.IsOpen());
}

// Every errno that an open can meet maps to its code, for reading and for creating alike.
TEST(OpenFailureTest, SystemErrorsMapToTheirCodes) {
  const std::pair<int, int> cases[] = {
      {EACCES, 5},   {EPERM, 5},    {EROFS, 5},    {EMFILE, 4},       {ENFILE, 4},
      {ENOSPC, 112}, {EDQUOT, 112}, {ETXTBSY, 32}, {EIO, 1000 + EIO}, {EINVAL, 1000 + EINVAL},
  };
  test::TempDir dir;
  const std::string existing = dir.Write("old.skv", "old\r\n");
  for (const auto& [error, code] : cases) {
    SCOPED_TRACE(error);
    TFaultyFileSystem faulty;
    faulty.FailAt(FsCall::kOpen, 1, error);
    TLineFile file(&faulty);
    EXPECT_EQ(CodeOf([&] { file.OpenForReading(existing); }), code);
    faulty.Reset();
    faulty.FailAt(FsCall::kOpen, 1, error);
    EXPECT_EQ(CodeOf([&] { file.CreateForWriting(existing); }), code);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(test::ReadFileBytes(existing), "old\r\n");
    EXPECT_EQ(test::FolderNames(dir.Path()), std::vector<std::string>{"old.skv"});
  }
}

// A real shortage of descriptors, made in a child process so that this one keeps its own.
TEST(OpenFailureTest, NoDescriptorLeftIsTooManyOpenFiles) {
  test::TempDir dir;
  const std::string path = dir.Write("a.skv", "a\r\n");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 32;
    setrlimit(RLIMIT_NOFILE, &limit);
    TLineFile file;
    // The same road once while descriptors are left, an open and a failing one: under
    // UndefinedBehaviorSanitizer the first check of each dynamic type needs descriptors of its
    // own, later ones do not.
    file.OpenForReading(path);
    file.FlushAndClose();
    CodeOf([&] { file.OpenForReading(dir.File("missing.skv")); });
    while (open("/dev/null", O_RDONLY) != -1) {
    }
    _exit(CodeOf([&] { file.OpenForReading(path); }));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), io::kTooManyOpenFiles);
}

// Another program holding a file through its own TLineFile, in a child process, until this
// object ends. A holding writer writes the line "child" and saves it when let go.
class OtherProgram {
 public:
  enum class Hold { kReading, kWriting };

  OtherProgram(Hold hold, const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == -1) throw std::runtime_error("fork");
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      TLineFile file;
      char answer = 'R';
      try {
        if (hold == Hold::kReading) {
          file.OpenForReading(path);
        } else {
          file.CreateForWriting(path);
          file.WriteNextLine("child");
        }
      } catch (const EInOutError&) {
        answer = 'E';
      }
      (void)!write(ready[1], &answer, 1);
      char byte;
      (void)!read(release[0], &byte, 1);  // returns when the parent closes its end
      int code = 0;
      if (answer == 'R') code = CodeOf([&] { file.FlushAndClose(); });
      _exit(code);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 0;
    holding_ = read(ready[0], &answer, 1) == 1 && answer == 'R';
    close(ready[0]);
  }

  ~OtherProgram() { Release(); }

  bool Holding() const { return holding_; }

  // Lets the file go and waits for the child; returns its exit code.
  int Release() {
    if (pid_ <= 0) return exit_code_;
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code_;
  }

 private:
  pid_t pid_ = 0;
  int release_ = -1;
  bool holding_ = false;
  int exit_code_ = -1;
};

using ShareTest = test::OldListFileTest;

// A save of a name not there yet holds the new file from its creation: readers and other
// writers are kept out until it is done.
TEST_F(ShareTest, AWriterOfANewNameExcludesReadersAndOtherWriters) {
  const std::string fresh = dir_.File("fresh.skv");
  OtherProgram writer(OtherProgram::Hold::kWriting, fresh);
  ASSERT_TRUE(writer.Holding());
  TLineFile file;
  try {
    file.OpenForReading(fresh);
    FAIL() << "a file being written was opened for reading";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), io::kSharingViolation);
    EXPECT_STREQ(error.what(), "I/O error 32");
  }
  EXPECT_FALSE(file.IsOpen());
  file.CreateForWriting(fresh);
  file.WriteNextLine("mine");
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_FALSE(file.IsOpen());

  EXPECT_EQ(writer.Release(), 0);
  EXPECT_EQ(test::ReadFileBytes(fresh), "child\r\n");
}

// A save of an existing file takes it at FlushAndClose: a reader holding it then makes the save
// fail, with the file as it was.
TEST_F(ShareTest, ReadersShareAndKeepWritersOut) {
  OtherProgram reader(OtherProgram::Hold::kReading, path_);
  ASSERT_TRUE(reader.Holding());
  TLineFile file;
  file.OpenForReading(path_);
  EXPECT_EQ(file.ReadNextLine(), "old");
  file.FlushAndClose();

  file.CreateForWriting(path_);
  file.WriteNextLine("new");
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::ReadFileBytes(path_), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir_.Path()), std::vector<std::string>{"list.skv"});

  EXPECT_EQ(reader.Release(), 0);
  file.CreateForWriting(path_);
  file.WriteNextLine("new");
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path_), "new\r\n");
}

// Files of this program keep the same rule; a file that this program still reads can be a
// save's target, as long as the reading is over when the save ends.
TEST_F(ShareTest, OpenFilesOfThisProgramFollowTheSameRule) {
  TLineFile reader;
  reader.OpenForReading(path_);
  TLineFile writer;
  writer.CreateForWriting(path_);
  writer.WriteNextLine("from the list");
  EXPECT_EQ(CodeOf([&] { writer.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_EQ(test::ReadFileBytes(path_), "old\r\n");

  writer.CreateForWriting(path_);
  while (!reader.AtEnd())
    writer.WriteNextLine(std::string("<").append(reader.ReadNextLine()).append(">"));
  reader.FlushAndClose();
  writer.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path_), "<old>\r\n");

  const std::string fresh = dir_.File("fresh.skv");
  writer.CreateForWriting(fresh);
  EXPECT_EQ(CodeOf([&] { reader.OpenForReading(fresh); }), io::kSharingViolation);
  writer.FlushAndClose();
  reader.OpenForReading(fresh);
  EXPECT_TRUE(reader.AtEnd());
  reader.FlushAndClose();
}

}  // namespace
}  // namespace vindrel
