// Line files on Windows' own calls: the system's failure codes, the share rule between handles
// and between programs, the safe save, and the existence test's search rules.
#include <windows.h>

#include <sddl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FilePaths.h"
#include "core/base/LineFile.h"
#include "core/base/RecoveryCopy.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using Names = std::vector<std::string>;
using test::CodeOf;
using test::ExistsCase;
using test::Files;
using test::OpenCase;

std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void MakeFolder(const test::TempDir& dir, const char* name) {
  ASSERT_TRUE(CreateDirectoryA(dir.File(name).c_str(), nullptr));
}

std::vector<OpenCase> OpenCases() {
  return {
      {"MissingFile", [](const test::TempDir& d) { return d.File("missing.skv"); }, 2, 0},
      {"MissingFolder", [](const test::TempDir& d) { return d.File("no/such.skv"); }, 3, 3},
      {"MissingFolderBackslashed",
       [](const test::TempDir& d) { return Backslashed(d.File("no\\such.skv")); }, 3, 3},
      {"FileUsedAsFolder",
       [](const test::TempDir& d) { return d.Write("file.skv", "x") + "\\inner.skv"; }, 3, 3},
      {"Folder", [](const test::TempDir& d) { return d.Path(); }, 5, 5},
      {"EmptyName", [](const test::TempDir&) { return std::string(); }, 3, 3},
      // A wildcard is no part of a file name: the system's ERROR_INVALID_NAME.
      {"WildcardInName", [](const test::TempDir& d) { return d.File("a*.skv"); }, 123, 123},
  };
}

class OpenCodeTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenCodeTest, ReadingAndCreatingFailWithTheSystemsCodes) {
  test::ExpectOpenCodes(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Names, OpenCodeTest, ::testing::ValuesIn(OpenCases()), test::ByLabel());

TEST(OpenMessageTest, SystemCodesCarryTheirMessages) {
  test::TempDir dir;
  TLineFile file;
  const std::pair<std::string, const char*> cases[] = {
      {dir.File("missing.skv"), "File not found"},
      {dir.File("no\\missing.skv"), "Invalid filename"},
      {dir.Path(), "File access denied"},
      {dir.File("a?.skv"), "I/O error 123"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    try {
      file.OpenForReading(name);
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

// The share rule of two TLineFiles in this program: readers share, a writer keeps the others out.
using ShareTest = test::OldListFileTest;

// A save of a name not there yet holds the new file from its creation; a save of an existing
// file takes it at FlushAndClose.
TEST_F(ShareTest, AWriterExcludesReadersAndOtherWritersWithCode32) {
  const std::string fresh = dir_.File("fresh.skv");
  TLineFile writer;
  writer.CreateForWriting(fresh);
  writer.WriteNextLine("new");
  TLineFile other;
  try {
    other.OpenForReading(fresh);
    FAIL() << "a file being written was opened for reading";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), io::kSharingViolation);
    EXPECT_STREQ(error.what(), "I/O error 32");
  }
  EXPECT_FALSE(other.IsOpen());
  other.CreateForWriting(fresh);
  other.WriteNextLine("other");
  EXPECT_EQ(CodeOf([&] { other.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_FALSE(other.IsOpen());
  writer.FlushAndClose();

  other.OpenForReading(fresh);
  EXPECT_EQ(other.ReadNextLine(), "new");
  other.FlushAndClose();
  EXPECT_EQ(test::FolderNames(dir_.Path()), (Names{"fresh.skv", "list.skv"}));
}

TEST_F(ShareTest, ReadersShareAndKeepWritersOut) {
  TLineFile first, second, writer;
  first.OpenForReading(path_);
  second.OpenForReading(path_);
  EXPECT_EQ(second.ReadNextLine(), "old");
  writer.CreateForWriting(path_);
  writer.WriteNextLine("new");
  EXPECT_EQ(CodeOf([&] { writer.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_EQ(test::FolderNames(dir_.Path()), Names{"list.skv"});
  first.FlushAndClose();
  writer.CreateForWriting(path_);
  EXPECT_EQ(CodeOf([&] { writer.FlushAndClose(); }), io::kSharingViolation);
  second.FlushAndClose();
  writer.CreateForWriting(path_);
  writer.WriteNextLine("new");
  writer.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path_), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir_.Path()), Names{"list.skv"});
}

// A program that is not ours holding the file: a raw handle with the given access and sharing.
TEST_F(ShareTest, ForeignHandlesFollowTheirShareModes) {
  struct HandleCase {
    const char* label;
    DWORD access, share;
    int reading_code, writing_code;
  };
  const HandleCase cases[] = {
      {"ReaderSharingReads", GENERIC_READ, FILE_SHARE_READ, 0, 32},
      {"ReaderSharingAll", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, 0},
      {"ReaderSharingNothing", GENERIC_READ, 0, 32, 32},
      {"WriterSharingReads", GENERIC_WRITE, FILE_SHARE_READ, 32, 32},
      {"WriterSharingAll", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       32, 32},
  };
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.label);
    const HANDLE held = CreateFileA(path_.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TLineFile file;
    EXPECT_EQ(CodeOf([&] { file.OpenForReading(path_); }), c.reading_code);
    if (file.IsOpen()) file.FlushAndClose();
    // The save takes its target at FlushAndClose (in place where the handle keeps it from
    // being replaced).
    file.CreateForWriting(path_);
    file.WriteNextLine("new");
    EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), c.writing_code);
    CloseHandle(held);
    EXPECT_EQ(test::ReadFileBytes(path_), c.writing_code == 0 ? "new\r\n" : "old\r\n");
    dir_.Write("list.skv", "old\r\n");
    EXPECT_EQ(test::ReadFileBytes(path_), "old\r\n");
    EXPECT_EQ(test::FolderNames(dir_.Path()), Names{"list.skv"});
  }
}

// The other program of the share tests: this test program started again with VINDREL_HOLD
// set ("write:<path>" or "read_:<path>"). It holds the file through its own TLineFile until its
// standard input closes, then saves or closes it and ends, before any test runs.
int HoldFileForOtherProgram(const char* hold) {
  const std::string how(hold, 5);
  const std::string path(hold + 6);
  TLineFile file;
  char answer = 'R';
  try {
    if (how == "write") {
      file.CreateForWriting(path);
      file.WriteNextLine("child");
    } else {
      file.OpenForReading(path);
    }
  } catch (const EInOutError&) {
    answer = 'E';
  }
  const std::string said = std::string("<hold:") + answer + ">";
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), said.data(), static_cast<DWORD>(said.size()), &wrote,
            nullptr);
  char byte;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
  }
  return file.IsOpen() ? CodeOf([&] { file.FlushAndClose(); }) : 0;
}

const bool kHoldingForAnotherProgram = [] {
  if (const char* hold = std::getenv("VINDREL_HOLD")) std::exit(HoldFileForOtherProgram(hold));
  return false;
}();

// Another process holding the file through its own TLineFile (HoldFileForOtherProgram).
class OtherProgram {
 public:
  OtherProgram(const char* how, const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &inherit, 0) ||
        !CreatePipe(&out_read, &out_write, &inherit, 0)) {
      return;
    }
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\"";
    SetEnvironmentVariableA("VINDREL_HOLD", (std::string(how) + ":" + path).c_str());
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in_read;
    start.hStdOutput = out_write;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &process);
    SetEnvironmentVariableA("VINDREL_HOLD", nullptr);
    CloseHandle(in_read);
    CloseHandle(out_write);
    release_ = in_write;
    if (!started) {
      CloseHandle(out_read);
      return;
    }
    process_ = process.hProcess;
    CloseHandle(process.hThread);
    // The child writes "<hold:R>" holding the file, "<hold:E>" when its open failed.
    std::string said;
    char byte = 0;
    DWORD got = 0;
    while (said.find("<hold:") == std::string::npos || said.back() != '>') {
      if (!ReadFile(out_read, &byte, 1, &got, nullptr) || got == 0) break;
      said += byte;
    }
    holding_ = said.find("<hold:R>") != std::string::npos;
    CloseHandle(out_read);
  }

  ~OtherProgram() { Release(); }
  bool Holding() const { return holding_; }

  DWORD Release() {
    if (release_ != nullptr) {
      CloseHandle(release_);
      release_ = nullptr;
    }
    if (process_ != nullptr) {
      WaitForSingleObject(process_, INFINITE);
      GetExitCodeProcess(process_, &exit_code_);
      CloseHandle(process_);
      process_ = nullptr;
    }
    return exit_code_;
  }

 private:
  HANDLE release_ = nullptr;
  HANDLE process_ = nullptr;
  bool holding_ = false;
  DWORD exit_code_ = 99;
};

TEST_F(ShareTest, AWriterInAnotherProgramKeepsThisOneOut) {
  const std::string fresh = dir_.File("fresh.skv");
  OtherProgram writer("write", fresh);
  ASSERT_TRUE(writer.Holding());
  TLineFile file;
  EXPECT_EQ(CodeOf([&] { file.OpenForReading(fresh); }), io::kSharingViolation);
  file.CreateForWriting(fresh);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(writer.Release(), 0u);
  EXPECT_EQ(test::ReadFileBytes(fresh), "child\r\n");
  EXPECT_EQ(test::FolderNames(dir_.Path()), (Names{"fresh.skv", "list.skv"}));
}

TEST_F(ShareTest, AReaderInAnotherProgramSharesButKeepsWritersOut) {
  OtherProgram reader("read_", path_);
  ASSERT_TRUE(reader.Holding());
  TLineFile file;
  file.OpenForReading(path_);
  EXPECT_EQ(file.ReadNextLine(), "old");
  file.FlushAndClose();
  file.CreateForWriting(path_);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), io::kSharingViolation);
  EXPECT_EQ(reader.Release(), 0u);
  file.CreateForWriting(path_);
  file.WriteNextLine("new");
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path_), "new\r\n");
}

// The safe save: the old file stays whole until FlushAndClose replaces it in one step.
TEST(SafeSaveTest, OldFileStaysUntilTheEndAndAnAbandonedSaveLeavesNoTrace) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  {
    TLineFile file(nullptr, 4);
    file.CreateForWriting(path);
    file.WriteNextLine("new line longer than a block");
    EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(test::FolderNames(dir.Path()).size(), 2u);  // the new content waits beside it
  }
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});

  TLineFile file(nullptr, 4);
  file.CreateForWriting(path);
  file.WriteNextLine("x");
  file.WriteNextLine("");
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path), "x\r\n\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  file.CreateForWriting(path);  // no line at all empties the file
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path), "");
}

// The file stays the file it was in all but content: the replacement keeps its attributes, and
// a new file keeps the attributes a new file gets.
TEST(SafeSaveTest, AttributesOfTheTargetSurvive) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  TLineFile file;
  file.CreateForWriting(path);
  file.WriteNextLine("new");
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

// What the save of a process that no longer runs left beside its target goes with the next
// save into that folder; what a running save holds stays.
TEST(SafeSaveTest, FilesLeftBesideATargetByAProcessGoneAreRemoved) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  dir.Write(".out.bat.vindrel-4000000000-abcdef", "left");
  // Of this process's id: one its maker holds (a save under way) stays, one no longer held goes.
  const std::string own = ".out.bat.vindrel-" + std::to_string(GetCurrentProcessId());
  const std::string running = own + "-ghijkl";
  dir.Write(own + "-mnopqr", "left by a save of this process");
  const HANDLE held = CreateFileA(dir.Write(running, "ours").c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TLineFile file;
  file.CreateForWriting(path);
  file.FlushAndClose();
  CloseHandle(held);
  EXPECT_EQ(test::FolderNames(dir.Path()), (Names{running, "out.bat"}));
}

// A device is written as the stream it is, never replaced.
TEST(SafeSaveTest, ADeviceIsWrittenAsAStream) {
  TLineFile file;
  file.CreateForWriting("NUL");
  file.WriteNextLine("nothing");
  file.FlushAndClose();
  EXPECT_FALSE(file.IsOpen());
}

TEST(SafeSaveTest, ReadOnlyTargetIsFileAccessDenied) {
  test::TempDir dir;
  const std::string path = dir.Write("ro.bat", "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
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
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The file's identity: a replaced file is another file, one rewritten in place the same.
std::pair<DWORD, DWORD> FileIndexOf(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return {info.nFileIndexHigh, info.nFileIndexLow};
}

void SaveLines(const std::string& name, IFileSystem* fs = nullptr) {
  TLineFile file(fs);
  file.CreateForWriting(name);
  file.WriteNextLine("new");
  file.FlushAndClose();
}

// A save of path that a left recovery copy stops: it fails and names the copy.
void ExpectRefusedNamingTheCopy(const std::string& path, const std::string& copy) {
  try {
    SaveLines(path);
    ADD_FAILURE() << "saved over a file with a recovery copy";
  } catch (const ERecoveryCopyLeft& error) {
    EXPECT_NE(std::string(error.what()).find(copy), std::string::npos) << error.what();
  }
}

// A bare name is in the current folder, and its save replaces the file in one step like any
// other (no temporary file of the system's left beside it).
TEST(SafeSaveTest, ABareNameIsReplacedInTheCurrentFolder) {
  test::TempDir dir;
  const std::string path = dir.Write("x.bat", "old\r\n");
  const auto before = FileIndexOf(path);
  char cwd[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  SaveLines("x.bat");
  SetCurrentDirectoryA(cwd);
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_NE(FileIndexOf(path), before);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"x.bat"});
}

// A new name holds no part of the script while it is written: it is there at once, empty, and
// takes the whole content at FlushAndClose.
TEST(SafeSaveTest, ANewNameIsEmptyUntilTheContentIsComplete) {
  test::TempDir dir;
  const std::string path = dir.File("new.bat");
  TLineFile file(nullptr, 4);
  file.CreateForWriting(path);
  for (int i = 0; i < 50; ++i) file.WriteNextLine("line of the new script");
  const HANDLE look = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(look, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  GetFileSizeEx(look, &size);
  CloseHandle(look);
  EXPECT_EQ(size.QuadPart, 0);
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path).size(), 50u * 24u);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"new.bat"});
}

// A new name whose rename at the end is refused still gets its content, and nothing is left.
TEST(SafeSaveTest, ANewNameWhoseRenameIsRefusedIsWrittenDirectly) {
  test::TempDir dir;
  const std::string path = dir.File("new.bat");
  TFaultyFileSystem faulty;
  faulty.FailAt(FsCall::kRename, 1, ERROR_ACCESS_DENIED);
  SaveLines(path, &faulty);
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"new.bat"});
}

// The replacement takes the file's access rights (a protected DACL of its own) and attributes.
TEST(SafeSaveTest, TheReplacementTakesTheAccessRightsOfTheFile) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1, &wanted, nullptr));
  ASSERT_TRUE(SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, wanted));
  LocalFree(wanted);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const auto dacl_of = [](const std::string& name) {
    DWORD needed = 0;
    GetFileSecurityA(name.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::string sd(needed, '\0');
    GetFileSecurityA(name.c_str(), DACL_SECURITY_INFORMATION, sd.data(), needed, &needed);
    char* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorA(sd.data(), SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::string dacl = text != nullptr ? text : "";
    LocalFree(text);
    return dacl;
  };
  const std::string before = dacl_of(path);
  const auto index = FileIndexOf(path);
  SaveLines(path);
  EXPECT_NE(FileIndexOf(path), index);
  EXPECT_EQ(dacl_of(path), before);
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file removed while its save runs is saved as a new file of that name.
TEST(SafeSaveTest, AFileRemovedDuringTheSaveIsSavedAsANewFile) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "old\r\n");
  TLineFile file;
  file.CreateForWriting(path);
  file.WriteNextLine("new");
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

// Where the file's look cannot be carried over or the rename is refused, the file is rewritten
// in place (it stays the same file) and nothing is left beside it.
TEST(SafeSaveTest, AFileThatCannotBeReplacedIsRewrittenInPlace) {
  const std::pair<FsCall, int> cases[] = {{FsCall::kMode, ERROR_INVALID_OWNER},
                                          {FsCall::kRename, ERROR_ACCESS_DENIED}};
  for (const auto& [kind, error] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    test::TempDir dir;
    const std::string path = dir.Write("out.bat", "old content, longer than the new\r\n");
    const auto index = FileIndexOf(path);
    TFaultyFileSystem faulty;
    faulty.FailAt(kind, 1, error);
    SaveLines(path, &faulty);
    EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(FileIndexOf(path), index);
    EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  }
}

// A failing write into a file rewritten in place (held by a program that shares it for writing)
// puts the old content back from the recovery copy, which then goes.
TEST(SafeSaveTest, AFailedRewriteInPlacePutsTheOldContentBack) {
  test::TempDir dir;
  const std::string old = "old content, longer than the new\r\n";
  const std::string path = dir.Write("out.bat", old);
  const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TFaultyFileSystem counting;
  SaveLines(path, &counting);  // the last write is the one into the file
  const int writes = counting.Count(FsCall::kWrite);
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  dir.Write("out.bat", old);

  TFaultyFileSystem faulty;
  faulty.FailAt(FsCall::kWrite, writes, ERROR_DISK_FULL);
  EXPECT_EQ(CodeOf([&] { SaveLines(path, &faulty); }), ERROR_DISK_FULL);
  CloseHandle(held);
  EXPECT_EQ(test::ReadFileBytes(path), old);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

// The next save of a file whose in-place save was killed finds the recovery copy: one that
// differs from the file stops the save and is named to the user; one that holds what the file
// holds is removed.
TEST(SafeSaveTest, ARecoveryCopyLeftByAKilledSaveIsReported) {
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "new head, old tail\r\n");
  const std::string copy = dir.Write("out.bat.vindrel-recovery-4000000000", "old\r\n");
  ExpectRefusedNamingTheCopy(path, copy);
  EXPECT_EQ(test::ReadFileBytes(path), "new head, old tail\r\n");
  EXPECT_EQ(test::ReadFileBytes(copy), "old\r\n");

  dir.Write("out.bat.vindrel-recovery-4000000000", "new head, old tail\r\n");
  SaveLines(path);
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
}

// The id of a running process other than this one (0 when none is found).
DWORD AnotherRunningProcess() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
       more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
}

// A copy whose name carries the id of a process that runs now but holds no save of it (ids are
// reused, by wine at once) is a left copy all the same.
TEST(SafeSaveTest, ACopyNamedForARunningProcessThatHoldsNoSaveIsReported) {
  const DWORD other = AnotherRunningProcess();
  ASSERT_NE(other, 0u);
  test::TempDir dir;
  const std::string path = dir.Write("out.bat", "new head, old tail\r\n");
  const std::string copy =
      dir.Write("out.bat.vindrel-recovery-" + std::to_string(other), "old\r\n");
  ExpectRefusedNamingTheCopy(path, copy);
  EXPECT_EQ(test::ReadFileBytes(path), "new head, old tail\r\n");
}

// Where the file's folder takes no recovery copy, the copy goes to %LOCALAPPDATA%\Vindrel, and
// one a killed save left there is reported like one beside the file.
TEST(SafeSaveTest, TheRecoveryCopyGoesToTheUsersFolderWhereTheFilesFolderTakesNone) {
  test::TempDir dir, app_data;
  ASSERT_TRUE(SetEnvironmentVariableA("LOCALAPPDATA", app_data.Path().c_str()));
  const std::string path = dir.Write("out.bat", "old content, longer than the new\r\n");
  const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // In place, the last two opens are the recovery copy's (its pending file's two handles).
  TFaultyFileSystem counting;
  SaveLines(path, &counting);
  TFaultyFileSystem faulty;
  faulty.FailAt(FsCall::kOpen, counting.Count(FsCall::kOpen) - 1, ERROR_ACCESS_DENIED);
  SaveLines(path, &faulty);
  CloseHandle(held);
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"out.bat"});
  const std::string user_folder = app_data.File("Vindrel");
  EXPECT_EQ(test::FolderNames(user_folder), Names{});

  char full[MAX_PATH];
  ASSERT_NE(GetFullPathNameA(path.c_str(), sizeof full, full, nullptr), 0u);
  const std::string entry =
      RecoveryCopyName(RecoveryStemInUserFolder("out.bat", full), 4000000000UL);
  const std::string copy = Backslashed(user_folder) + "\\" + entry;
  ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
  dir.Write("out.bat", "mixed\r\n");
  ExpectRefusedNamingTheCopy(path, copy);
  EXPECT_EQ(test::FolderNames(user_folder), Names{entry});
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(user_folder.c_str());
  SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
}

TEST(SafeSaveTest, NewFilesAreCreatedWhereTheNameSays) {
  test::TempDir dir;
  MakeFolder(dir, "sub");
  TLineFile file;
  file.CreateForWriting(Backslashed(dir.File("sub\\new.skt")));
  file.WriteNextLine("a");
  file.FlushAndClose();
  EXPECT_EQ(test::ReadFileBytes(dir.File("sub/new.skt")), "a\r\n");
  EXPECT_EQ(test::FolderNames(dir.File("sub")), Names{"new.skt"});
  EXPECT_EQ(CodeOf([&] { file.CreateForWriting(dir.File("none\\out.bat")); }), 3);
  EXPECT_EQ(test::FolderNames(dir.Path()), Names{"sub"});
}

// Names without a folder, and with a drive but no folder, are in the current folder.
TEST(SafeSaveTest, RelativeNamesAreInTheCurrentFolder) {
  test::TempDir dir;
  char before[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof before, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  TLineFile file;
  file.CreateForWriting("plain.bat");
  file.WriteNextLine("p");
  file.FlushAndClose();
  const std::string drive = dir.Path().substr(0, 2);
  file.CreateForWriting(drive + "drive.bat");
  file.WriteNextLine("d");
  file.FlushAndClose();
  const bool exists = TLineFile::IsExistingFile("p*.bat");
  SetCurrentDirectoryA(before);
  EXPECT_TRUE(exists);
  EXPECT_EQ(test::ReadFileBytes(dir.File("plain.bat")), "p\r\n");
  EXPECT_EQ(test::ReadFileBytes(dir.File("drive.bat")), "d\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), (Names{"drive.bat", "plain.bat"}));
}

TEST(FilePathsTest, BothSlashesAndDrivesSplitNames) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"C:\\a\\b.skv", "C:\\a", "b.skv"}, {"C:/a/b.skv", "C:/a", "b.skv"},
      {"C:\\b.skv", "C:\\", "b.skv"},     {"C:b.skv", "C:", "b.skv"},
      {"a\\b/c.skv", "a\\b", "c.skv"},    {"c.skv", ".", "c.skv"},
      {"\\c.skv", "/", "c.skv"},          {"\\\\host\\share\\c", "\\\\host\\share", "c"},
  };
  for (const auto& [name, folder, base] : cases) {
    EXPECT_EQ(FolderOf(name), folder) << name;
    EXPECT_EQ(BaseNameOf(name), base) << name;
  }
}

// The existence test is the system's search: its wildcards, case rule and first entry.
std::vector<ExistsCase> ExistsCases() {
  return {
      {"File", Files({"a.skv"}), "a.skv", true},
      {"Missing", Files({"a.skv"}), "b.skv", false},
      {"MissingFolder", Files({}), "none\\a.skv", false},
      {"Folder", [](const test::TempDir& d) { MakeFolder(d, "a.skv"); }, "a.skv", false},
      {"FolderByWildcard", [](const test::TempDir& d) { MakeFolder(d, "list.skv"); }, "*.skv",
       false},
      {"StarMatchesAFile", Files({"list.skv", "other.txt"}), "*.skv", true},
      {"StarMatchesNothing", Files({"list.skv"}), "*.csv", false},
      {"QuestionMark", Files({"ab.skv"}), "a?.skv", true},
      {"QuestionMarkNeedsAByte", Files({"ab.skv"}), "a??x.skv", false},
      {"CaseDoesNotCount", Files({"A.SKV"}), "*.skv", true},
      {"CaseDoesNotCountInFileNames", Files({"Lista.skv"}), "LISTA.SKV", true},
      {"FolderCaseDoesNotCount",
       [](const test::TempDir& d) {
         MakeFolder(d, "Sub");
         d.Write("Sub/a.skv", "x");
       },
       "SUB\\A.skv", true},
      {"WildcardFolderIsNoFolder",
       [](const test::TempDir& d) {
         MakeFolder(d, "sub");
         d.Write("sub/a.skv", "x");
       },
       "s*\\a.skv", false},
      {"NameEndingInBackslash", Files({"a.skv"}), "a.skv\\", false},
  };
}

class ExistsTest : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ExistsTest, AnswersForTheFirstEntryTheSearchYields) {
  test::TempDir dir;
  GetParam().layout(dir);
  EXPECT_EQ(TLineFile::IsExistingFile(Backslashed(dir.File(GetParam().query))), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExistsTest, ::testing::ValuesIn(ExistsCases()), test::ByLabel());

// A last-write time given in local time, as the packed date of 1980 to 2107 sees it.
FILETIME LocalFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  FILETIME local_time{}, utc{};
  SystemTimeToFileTime(&local, &local_time);
  LocalFileTimeToFileTime(&local_time, &utc);
  return utc;
}

TEST(ExistsTimeTest, LastWriteTimeMustFitThePackedDate) {
  struct TimeCase {
    const char* label;
    FILETIME written;
    bool exists;
  };
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const TimeCase cases[] = {
      {"1970", LocalFileTime(1970, 1, 1, 12, 0, 0), false},
      {"LastSecondOf1979", LocalFileTime(1979, 12, 31, 23, 59, 59), false},
      {"FirstSecondOf1980", LocalFileTime(1980, 1, 1, 0, 0, 0), true},
      {"Now", now, true},
      {"LastSecondOf2107", LocalFileTime(2107, 12, 31, 23, 59, 58), true},
      {"FirstSecondOf2108", LocalFileTime(2108, 1, 1, 0, 0, 0), false},
  };
  test::TempDir dir;
  const std::string path = dir.Write("dated.skv", "x");
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &c.written));
    CloseHandle(file);
    EXPECT_EQ(TLineFile::IsExistingFile(path), c.exists);
    EXPECT_EQ(TLineFile::IsExistingFile(Backslashed(dir.File("DATED*"))), c.exists);
  }
}

}  // namespace
}  // namespace vindrel
