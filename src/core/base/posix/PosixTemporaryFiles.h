#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// Names that a save gives a file before it is whole, and what removes them if the process ends:
//
// - A name registered here is removed when SIGINT, SIGTERM or SIGHUP ends the process (the
//   handler, installed where the signal still had its default action, removes every registered
//   name, restores the default action and raises the signal again).
// - A named temporary file is ".<name>.vindrel-<pid>-<six characters>" beside its target.
//   RemoveStaleTemporaryFiles removes those of processes that are no longer running, so what a
//   SIGKILL left behind goes with the next save into that folder.
class TTemporaryNames {
 public:
  // Registers name; false when every slot is taken (the name is then not removed on a signal).
  static bool Register(const std::string& name);
  static void Unregister(const std::string& name);
};

// Creates ".<base>.vindrel-<pid>-XXXXXX" in folder (0600, opened for reading and writing) and
// registers it. path receives its name.
int CreateNamedTemporary(const TSteps& steps, const std::string& folder, const std::string& base,
                         std::string& path, int& fd);
void RemoveStaleTemporaryFiles(const std::string& folder);

// Test seam: whether saves use named temporary files even where unnamed ones are offered.
void UseNamedTemporaryFilesOnly(bool named_only);
bool NamedTemporaryFilesOnly();

// New content collected before it goes anywhere: in memory while small, then in an unnamed file
// in the system's temporary folder (TMPDIR, else /tmp); it vanishes with the object.
class TSpool {
 public:
  TSpool() = default;
  ~TSpool();
  TSpool(const TSpool&) = delete;
  TSpool& operator=(const TSpool&) = delete;

  int Write(const char* data, std::size_t size);
  // Copies size bytes of fd from its offset 0 to the end of the spool.
  int Take(const TSteps& steps, int fd, off_t size);
  off_t Size() const { return size_; }
  // Reads size bytes at offset (the whole run, or fails).
  int ReadAt(off_t offset, char* buffer, std::size_t size) const;

 private:
  std::string memory_;
  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace vindrel::posix
