#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// New content held until a save's commit: in memory while small, then in an unnamed file
// (O_TMPFILE) in the first of the given folders that offers one; when that file's disk runs out
// of room, in memory again. It vanishes with the object, and with the process however it ends.
class TContentSpool {
 public:
  TContentSpool(const TSteps& steps, std::vector<std::string> folders);
  ~TContentSpool();
  TContentSpool(const TContentSpool&) = delete;
  TContentSpool& operator=(const TContentSpool&) = delete;

  int Write(const char* data, std::size_t size);
  // Copies size bytes of fd from its offset 0 to the end of the spool.
  int Take(int fd, off_t size);
  off_t Size() const { return size_; }
  // Reads size bytes at offset (the whole run, or fails).
  int ReadAt(off_t offset, char* buffer, std::size_t size) const;
  // Writes the whole content to fd: from its offset 0 when at_offsets, else at its position.
  int WriteTo(int fd, bool at_offsets) const;
  void Clear();

 private:
  int MoveToFile();
  int MoveToMemory();

  TSteps steps_;
  std::vector<std::string> folders_;
  std::string memory_;
  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace vindrel::posix
