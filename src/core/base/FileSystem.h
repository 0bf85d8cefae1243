#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vindrel {

// The kinds of system step inside a file access, used to count steps and to choose one to fail
// in tests (see IFaultPlan).
enum class FsCall {
  kOpen,      // opening or creating a file (the target, a temporary file)
  kRead,      // reading a block
  kWrite,     // writing a block
  kSync,      // making written bytes durable
  kRename,    // giving a new file its name (link, rename)
  kClose,     // letting a file go (counted for readers, which cannot fail on it)
  kLock,      // the share rule's lock
  kStat,      // looking at a file's kind, size and owner
  kRemove,    // removing a file
  kMode,      // carrying owner, group, mode and attributes over to a new file
  kAllocate,  // reserving room for new content
  kTruncate,  // setting a file's length
};
inline constexpr int kFsCallKinds = 12;

// Asked by a file access before each system step: 0 lets the step run, anything else is the
// platform's error number the step fails with instead. Tests use it; the program runs without.
class IFaultPlan {
 public:
  virtual ~IFaultPlan() = default;
  virtual int Next(FsCall kind) = 0;
};

// An existing file opened for reading, let go when destroyed.
class IReadableFile {
 public:
  virtual ~IReadableFile() = default;
  // Reads up to size bytes; done == 0 means the end of the file. Returns 0 or the error.
  virtual int Read(char* buffer, std::size_t size, std::size_t& done) = 0;
};

// The save of one name: new content written, then committed as a whole or abandoned.
//
// Until Commit the old file of the name, if there is one, keeps its content. Commit puts the new
// content in place or fails with the old content kept; destroying a save that was not committed
// abandons it, and an abandoned save leaves nothing of itself behind.
class ISaveFile {
 public:
  virtual ~ISaveFile() = default;
  // Writes all size bytes or fails. Returns 0 or the error.
  virtual int Write(const char* data, std::size_t size) = 0;
  // Returns 0 or the error; the save is over either way.
  virtual int Commit() = 0;
  virtual void Abandon() noexcept = 0;
};

// The file access that TLineFile runs on, cut by meaning: read a file, save a name, test a name.
// Every failure is the platform's own error number (errno on POSIX, GetLastError on Windows);
// IoCodeOf maps it to the code of the I/O message table. No call waits for another process.
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // A regular file, shared with other readers; refused while another program writes it.
  virtual int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) = 0;
  // Begins a save of name (see ISaveFile). A name not there yet is created at once and held
  // while it is written; an existing file is only checked here and opened at Commit.
  //
  // Before anything changes, the save looks for the recovery copy (see RecoveryCopy.h) that an
  // interrupted save of the same file left, its process gone. A copy that holds what the file
  // holds is removed; any other stops the save: left_copy names it, the result is 0 and no save
  // is begun. A copy it cannot check is reported too.
  virtual int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save,
                        std::string& left_copy) = 0;
  // The existence test: name taken as a pattern with * and ?, the first match a file (not a
  // folder) whose last-write time lies in the years 1980 to 2107 in local time. Never fails.
  virtual bool IsExistingFile(const std::string& name) = 0;
};

// The code of the I/O message table for a failure of the platform's file access.
int IoCodeOf(int error);
// Whether an I/O code says that a pipe's reader went away before it had all that was written.
bool IsBrokenPipe(int io_code);
// What the platform says for such a failure, in its own words ("No space left on device").
std::string SystemErrorText(int error);

// The real file system of the machine, on the platform's own calls.
IFileSystem& SystemFileSystem();
// Another instance of it whose every system step first asks plan (for tests).
std::unique_ptr<IFileSystem> NewSystemFileSystem(IFaultPlan& plan);

}  // namespace vindrel
