#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vindrel {

// The kinds of file-system call, used to count calls and to choose one to fail in tests.
enum class FsCall {
  kOpen,    // OpenForReading, OpenForWriting, CreateUnique
  kRead,    // Read
  kWrite,   // Write
  kSync,    // Sync, SyncFolder
  kRename,  // Rename
  kClose,   // Close
  kLock,    // Lock
  kStat,    // Stat, LinkStat, FileStat, ReadLink, ListFolder
  kRemove,  // Remove
  kMode,    // SetMode
};
inline constexpr int kFsCallKinds = 10;

// The low-level file access that TLineFile runs on, one call per system step.
//
// Every call returns 0 when it succeeded, or else the errno value that tells why it failed; its
// out-arguments are set only on success. Descriptors are plain POSIX file descriptors. A failing
// Close still releases the descriptor, as close() does. No call waits for another process: an
// open of a FIFO never blocks and a Lock that cannot be had fails with EAGAIN at once.
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // An existing file for reading, opened without waiting (a FIFO without writer opens at once).
  virtual int OpenForReading(const std::string& path, int& fd) = 0;
  // An existing file for writing, neither created nor truncated. Opened without waiting: a FIFO
  // with no reader fails with ENXIO; once open, writes block as usual.
  virtual int OpenForWriting(const std::string& path, int& fd) = 0;
  // A new file, opened for writing, in folder, named prefix followed by six random characters;
  // created with mode & ~umask. path receives the new file's full name.
  virtual int CreateUnique(const std::string& folder, const std::string& prefix, unsigned mode,
                           std::string& path, int& fd) = 0;

  // Reads up to size bytes; done == 0 means the end of the file.
  virtual int Read(int fd, char* buffer, std::size_t size, std::size_t& done) = 0;
  // Writes up to size bytes (done may be less than size).
  virtual int Write(int fd, const char* data, std::size_t size, std::size_t& done) = 0;
  virtual int Sync(int fd) = 0;
  // Makes a folder's entries (a rename into it) durable.
  virtual int SyncFolder(const std::string& folder) = 0;
  // Replaces to by from in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Close(int fd) = 0;

  // A lock on the whole file held by this open file (an open file description lock): shared for
  // readers, exclusive for a writer. Held until the descriptor is closed; EAGAIN when another
  // open file holds a conflicting one.
  virtual int Lock(int fd, bool exclusive) = 0;

  virtual int Stat(const std::string& path, struct stat& info) = 0;      // follows links
  virtual int LinkStat(const std::string& path, struct stat& info) = 0;  // the link itself
  virtual int FileStat(int fd, struct stat& info) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // Every name in a folder except "." and "..", in the order the system gives them.
  virtual int ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;

  virtual int Remove(const std::string& path) = 0;
  virtual int SetMode(int fd, unsigned mode) = 0;
};

// The real file system of the machine, through its own calls (POSIX; on Windows the Windows
// file access).
IFileSystem& SystemFileSystem();

// The file access the process uses now: SystemFileSystem unless a ScopedFileSystem replaced it.
IFileSystem& CurrentFileSystem();

// Makes fs the current file access for its lifetime, then restores the one before (for tests).
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(IFileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  IFileSystem* previous_;
};

}  // namespace vindrel
