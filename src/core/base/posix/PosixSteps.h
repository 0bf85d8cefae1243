#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "core/base/FileSystem.h"

namespace vindrel::posix {

// The system steps of the POSIX file access, each one first asking the fault plan (if any).
// Every call returns 0 or the errno value it failed with; interrupted calls are retried.
class TSteps {
 public:
  explicit TSteps(IFaultPlan* plan) : plan_(plan) {}

  int Fault(FsCall kind) const { return plan_ != nullptr ? plan_->Next(kind) : 0; }
  IFaultPlan* Plan() const { return plan_; }

  // open(2) without waiting (a FIFO without a reader or writer opens at once or fails with
  // ENXIO); the descriptor then blocks as usual. O_CLOEXEC and O_NOCTTY always.
  int Open(const std::string& name, int flags, unsigned mode, int& fd) const;
  // An unnamed file (O_TMPFILE) in folder, readable and writable.
  int OpenUnnamed(const std::string& folder, int& fd) const;
  int Read(int fd, char* buffer, std::size_t size, std::size_t& done) const;
  int ReadAt(int fd, char* buffer, std::size_t size, off_t offset, std::size_t& done) const;
  // Writes all size bytes (at offset, or at the descriptor's position when offset < 0).
  int WriteAll(int fd, const char* data, std::size_t size, off_t offset = -1) const;
  int Sync(int fd) const;
  // Best effort, nothing reported: starts writing size bytes at offset of fd to the disk without
  // waiting, so that a later Sync has less left to wait for.
  void StartWriteBack(int fd, off_t offset, std::size_t size) const;
  void SyncFolder(const std::string& folder) const;  // best effort: nothing taken back on failure
  int Close(int fd) const;                           // the descriptor is gone in every case
  int Lock(int fd, bool exclusive) const;            // EAGAIN: another open file holds one
  int FileStat(int fd, struct stat& info) const;
  int LinkStat(const std::string& name, struct stat& info) const;
  int Stat(const std::string& name, struct stat& info) const;
  int Remove(const std::string& name) const;
  int Rename(const std::string& from, const std::string& to) const;
  // Gives the unnamed file fd (OpenUnnamed) the name, which must be free.
  int LinkUnnamed(int fd, const std::string& name) const;
  int Allocate(int fd, off_t length) const;  // room for length bytes, the size unchanged
  int Truncate(int fd, off_t length) const;

 private:
  IFaultPlan* plan_;
};

// Whether two stat results are of one file, whatever names led to it.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether an errno value says that the file system has no room (or quota) left.
inline bool IsOutOfRoom(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace vindrel::posix
